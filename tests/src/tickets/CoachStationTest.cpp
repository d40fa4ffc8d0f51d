/*
 * Opens the coach station page, a web view that gets the remembered sign-in in its URL, and checks
 * the request, the loaded text, the layout and the way back. The sign-in values live outside the
 * page, in the login state and RememberedLogin, so a test sets them and waits for quiet before it
 * calls openStation(). The page is then judged by its request URL, its page text or the frames of
 * its views. Tests that open it several times delete the old page and advance the driver before
 * the next round.
 */
#include <gtest/gtest.h>

#include "account/RememberedLogin.h"
#include "platform/core/Log.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/Application.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "tests/harness/Reach.h"
#include "tests/src/tickets/TicketsFixture.h"
#include "tickets/DGViewController.h"

using namespace platform;
using namespace qy;

namespace {

class CoachStationTest : public qy::testing::TicketsTest {
protected:
    std::shared_ptr<DGViewController> openStation() { return open<DGViewController>("DGViewController"); }
    bool waitForPage(const std::shared_ptr<DGViewController>& page, const std::string& text) {
        // A null page gives false at once, so callers can pass the result of openStation() without
        // a check of their own.
        return page && waitFor([&] { return page->webView()->pageText().find(text) != std::string::npos; });
    }
    std::string query(const std::shared_ptr<DGViewController>& page) {
        const std::string& url = page->webView()->request();
        // Without a '?' find() gives npos, and npos + 1 wraps to 0, so the whole URL is returned
        // and shows up in the failed comparison.
        return url.substr(url.find('?') + 1);
    }
};

TEST_F(CoachStationTest, SignInValuesAreEncodedAndEmptyWhenNothingIsKnown) {
    struct Case {
        const char* name;
        bool loggedIn;
        const char* user;
        const char* password;  // nullptr: nothing remembered
        std::string query;
    };
    // In the third row a raw & would start a new parameter and a raw # would end the query, so
    // a&b=c has to arrive as a%26b%3Dc.
    const Case cases[] = {
        {"logged out", false, "linxiao", "Qy#demo1", "type=1&userId=&password="},
        {"logged in", true, "linxiao", "Qy#demo1", "type=1&userId=linxiao&password=Qy%23demo1"},
        {"delimiters stay inside their field", true, "a&b=c", "p+q&r#s", "type=1&userId=a%26b%3Dc&password=p%2Bq%26r%23s"},
        {"nothing remembered: empty, never (null)", true, "", nullptr, "type=1&userId=&password="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loggedIn) seedAppLogin();
        else logoutLoginState();
        // The logged-out case remembers a password too, so its empty fields are due to the login
        // state and not to a missing password.
        if (c.password) RememberedLogin::remember(c.user, c.password, [](bool) {});
        else RememberedLogin::forget([](bool) {});
        ASSERT_TRUE(waitForQuiet());  // the choice is set once the password is stored
        auto page = openStation();
        ASSERT_TRUE(page);
        EXPECT_EQ(query(page), c.query);
        page->del(nullptr);
        driver().advance(1.0);
    }
}

TEST_F(CoachStationTest, TheSiteGreetsTheUserAndThePasswordIsMaskedOnScreenAndInTheLog) {
    seedAppLogin();
    RememberedLogin::remember("linxiao", "Qy#demo1", [](bool) {});
    ASSERT_TRUE(waitForQuiet());
    Log::setEnabled(true);
    Log::startCapture();
    auto page = openStation();
    ASSERT_TRUE(waitForPage(page, "欢迎，林晓")) << page->webView()->pageText();
    const std::string log = Log::takeCapture();
    Log::stopCapture();
    Log::clearEnabled();
    // "Qy" starts the password both raw (Qy#demo1) and encoded (Qy%23demo1), so one search covers
    // both forms on the screen.
    EXPECT_EQ(screen().find("Qy"), std::string::npos) << screen();
    EXPECT_NE(screen().find("password=***"), std::string::npos) << screen();
    EXPECT_EQ(log.find("Qy%23demo1"), std::string::npos) << log;
    EXPECT_TRUE(nav()->isNavigationBarHidden());
    EXPECT_EQ(page->title(), "查询");

    // a wrong remembered password is refused by the site
    RememberedLogin::remember("linxiao", "wrong", [](bool) {});
    ASSERT_TRUE(waitForQuiet());
    page->del(nullptr);
    driver().advance(1.0);
    page = openStation();
    ASSERT_TRUE(waitForPage(page, "用户名或密码错误")) << page->webView()->pageText();
}

// With the navigation bar hidden the page starts under the status bar: its blue band runs up
// behind the status bar, and its title stands in the 44 points below it, with the site right
// under the band, on both screens and systems.
TEST_F(CoachStationTest, TheTitleBandStartsBehindTheStatusBarWithNoEmptyBand) {
    for (const char* system : {"6.1", "7.1"})
        for (double height : {480.0, 568.0}) {
            SCOPED_TRACE(std::string(system) + " " + std::to_string(int(height)));
            auto device = DeviceProfile::current();
            device.systemVersion = system;
            DeviceProfile::setCurrent(device);
            qy::testing::useScreenHeight(driver(), height);
            auto page = openStation();
            ASSERT_TRUE(page);
            // The label is looked for two levels down, in the subviews of the page's subviews, so
            // that its superview is the coloured band itself.
            std::shared_ptr<Label> title;
            for (const auto& band : page->view()->subviews())
                for (const auto& sub : band->subviews())
                    if (auto l = std::dynamic_pointer_cast<Label>(sub); l && l->text() == "晴屿e站") title = l;
            ASSERT_TRUE(title);
            const auto band = title->superview();
            const Rect bandOnScreen = band->convertRectToView(band->bounds(), nullptr);
            const Rect titleOnScreen = title->convertRectToView(title->bounds(), nullptr);
            EXPECT_LE(bandOnScreen.minY(), 0) << "the status bar shows what lies behind the page";
            EXPECT_FALSE(band->backgroundColor().isClear());
            // The limits are the 20 points of the status bar and 20 + 44 = 64, the bottom of the
            // title's row.
            EXPECT_GE(titleOnScreen.minY(), 20);
            EXPECT_LE(titleOnScreen.maxY(), 64) << "an empty band above the title";
            const Rect web = page->webView()->convertRectToView(page->webView()->bounds(), nullptr);
            // Equality rules out both a gap and an overlap between the band and the site.
            EXPECT_EQ(web.minY(), bandOnScreen.maxY());
            EXPECT_EQ(web.maxY(), height);
            EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::LightContent);
            page->del(nullptr);
            driver().advance(1.0);
        }
}

TEST_F(CoachStationTest, CloseReturnsHomeWithTheBarShownWhateverLiesBetween) {
    // A page between home and the station makes the stack three deep, so a close that popped a
    // single page would leave two and fail.
    ASSERT_TRUE(open<platform::ViewController>("TaxiViewController"));
    auto page = openStation();
    ASSERT_EQ(nav()->viewControllers().size(), 3u);
    ASSERT_TRUE(driver().tap("关闭"));
    driver().advance(1.0);
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_FALSE(nav()->isNavigationBarHidden());
}

}  // namespace
