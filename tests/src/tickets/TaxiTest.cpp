#include <gtest/gtest.h>

#include <clocale>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/kits/LocationSource.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/WebView.h"
#include "tests/src/tickets/TicketsFixture.h"
#include "tickets/JcWebViewController.h"
#include "tickets/TaxiViewController.h"

using namespace platform;
using namespace qy;

namespace {

const LocationCoordinate2D kHere{24.48, 118.09};

class TaxiTest : public qy::testing::TicketsTest {
protected:
    void SetUp() override {
        TicketsTest::SetUp();
        source = std::make_shared<ScriptedLocationSource>();
        LocationSource::setShared(source);
    }
    void TearDown() override {
        LocationSource::setShared(nullptr);
        TicketsTest::TearDown();
    }

    // The entry form filled in and sent; the web app's page shown.
    std::shared_ptr<JcWebViewController> openWebApp(const std::string& name = "林晓", const std::string& phone = "13900000001") {
        auto form = open<TaxiViewController>("TaxiViewController");
        if (!form) return nullptr;
        driver().typeText(form->un(), name);
        driver().typeText(form->pw(), phone);
        // a task of the main loop, as a person's tap is: the first one makes the device's
        // vendor id, whose write must not hold the loop (the harness fails a task that fsyncs)
        RunLoop::main().runAsTask([&] { driver().tap("立即叫车"); });
        driver().advance(1.0);
        auto page = std::dynamic_pointer_cast<JcWebViewController>(top());
        if (page) waitFor([&] { return page->webView()->pageText().find("叫车服务") != std::string::npos; });
        return page;
    }
    std::string base() const { return standin().baseUrl(); }
    size_t scriptsSent(const std::shared_ptr<JcWebViewController>& page) const {
        return page->webView()->evaluatedScripts().size();
    }

    std::shared_ptr<ScriptedLocationSource> source;
};

TEST_F(TaxiTest, TheFormChecksTheNameFirstAndEncodesBothValues) {
    auto form = open<TaxiViewController>("TaxiViewController");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "晴屿e的");
    driver().typeText(form->pw(), "139");
    driver().tap("立即叫车");
    EXPECT_EQ(toast(), "请输入用户名！");
    driver().clearText(form->pw());
    driver().typeText(form->un(), "林晓");
    driver().tap("立即叫车");
    EXPECT_EQ(toast(), "请输入密码！");
    EXPECT_EQ(top(), form);

    const std::string url = TaxiViewController::webAppAddress("林 晓&x=1", "139 0000+1", "DEV-1");
    EXPECT_EQ(url, Settings::shared().taxiWebAppUrl() + "?method=toMainPage&apikey=demo-taxi-key&name=%E6%9E%97%20%E6%99%93%26x%3D1" +
                       "&phone=139%200000%2B1&deviceId=DEV-1");
}

TEST_F(TaxiTest, APositionRequestAsksWhenInUseOnlyAndIsAnsweredOnceInTheCLocale) {
    auto page = openWebApp("林 晓", "139 0000");
    ASSERT_TRUE(page) << screen();
    // the passenger's values arrived whole
    EXPECT_NE(page->webView()->pageText().find("乘客：林 晓"), std::string::npos) << page->webView()->pageText();
    EXPECT_NE(page->webView()->pageText().find("电话：139 0000"), std::string::npos);
    EXPECT_EQ(source->authorizationRequestCount(), 0u);  // nothing asked before a request

    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    ASSERT_TRUE(driver().followLink(page->webView(), base() + "/taxi/app/_get_gps_data"));
    driver().advance(0.5);
    EXPECT_EQ(source->authorizationRequestCount(), 1u);
    EXPECT_EQ(source->authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    source->pushFix(kHere);
    source->pushFix({25.0, 119.0});
    waitFor([&] { return !page->webView()->isLoading(); });
    driver().advance(0.5);
    ASSERT_EQ(scriptsSent(page), 1u);
    const std::string time = CalendarClock::formatLocal(CalendarClock::shared().now(), "%Y%m%d%H%M%S");
    EXPECT_EQ(page->webView()->evaluatedScripts()[0],
              "AppMsg.msgArrived('_send_gps_data', '{\"lo\": 118.090000, \"la\": 24.480000, \"time\": \"" + time + "\"}')");
    driver().advance(6.0);  // the manager asks again; later fixes are not sent
    EXPECT_EQ(scriptsSent(page), 1u);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma) GTEST_LOG_(INFO) << "no comma-decimal locale installed; the C locale was checked only";

    // the page received it and the screen shows it
    ASSERT_EQ(page->webView()->receivedMessages().size(), 1u);
    EXPECT_EQ(page->webView()->receivedMessages()[0].kind, "_send_gps_data");
    EXPECT_NE(screen().find("received: _send_gps_data {\"lo\": 118.090000"), std::string::npos) << screen();

    // a second request is answered with the first fix after it
    driver().followLink(page->webView(), base() + "/taxi/app/_get_gps_data");
    source->pushFix({24.5, 118.1});
    waitFor([&] { return !page->webView()->isLoading(); });
    driver().advance(6.0);
    ASSERT_EQ(scriptsSent(page), 2u);
    EXPECT_NE(page->webView()->evaluatedScripts()[1].find("\"lo\": 118.100000, \"la\": 24.500000"), std::string::npos);
    EXPECT_EQ(source->authorizationRequestCount(), 1u);
}

TEST_F(TaxiTest, FailuresAlertOncePerRequestAndADenialAnswersNothing) {
    auto page = openWebApp();
    ASSERT_TRUE(page);
    source->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    driver().followLink(page->webView(), base() + "/taxi/app/_get_gps_data");
    LocationError e{LocationError::LocationUnknown, "no signal"};
    source->pushFailure(e);
    source->pushFailure(e, 0.1);
    driver().advance(7.0);  // the manager asked twice
    EXPECT_GE(source->requestCount(), 2u);
    ASSERT_TRUE(driver().hasAlert());
    EXPECT_EQ(driver().alertTitle(), "晴屿畅途");
    EXPECT_EQ(driver().alertMessage(), "定位失败");
    ASSERT_TRUE(driver().tapAlertButton("确认"));
    EXPECT_FALSE(driver().hasAlert());  // one alert for the request, not one per failure
    source->pushFix(kHere);
    driver().advance(6.0);
    EXPECT_EQ(scriptsSent(page), 1u);  // the pending request is answered by the next fix

    // denied: nothing is located, answered or shown
    page->releaseClLocation();
    source->setAuthorizationStatus(AuthorizationStatus::Denied);
    const size_t asked = source->requestCount();
    driver().followLink(page->webView(), base() + "/taxi/app/_get_gps_data");
    driver().advance(6.0);
    EXPECT_EQ(source->requestCount(), asked);
    EXPECT_EQ(scriptsSent(page), 1u);
    EXPECT_FALSE(driver().hasAlert());
}

TEST_F(TaxiTest, WithinTheWebAppAnAddressHoldingAMarkerAsksAndOnlyNumbersAreDialled) {
    auto page = openWebApp();
    ASSERT_TRUE(page);
    auto& app = Application::shared();
    app.clearOpenedURLs();
    WebView& web = *page->webView();
    const std::string b = base();
    struct Case {
        const char* name;
        std::string url;
        const char* dialled;  // nullptr: nothing
        bool position;        // a position request
    } cases[] = {
        {"a number after #", b + "/taxi/app/_make_phone_call#0592-5551234", "tel://0592-5551234", false},
        {"the text between the first two #", b + "/taxi/app/_make_phone_call#+86 592 555#x", "tel://+86592555", false},
        {"percent-encoded blanks", b + "/taxi/app/_make_phone_call#0592%20555", "tel://0592555", false},
        {"no #", b + "/taxi/app/_make_phone_call", nullptr, false},
        {"not a number", b + "/taxi/app/_make_phone_call#123;reboot", nullptr, false},
        {"no digits", b + "/taxi/app/_make_phone_call#--", nullptr, false},
        // the partner's own address forms: the marker anywhere in the address
        {"the marker in the query", b + "/taxi/app/page?next=_make_phone_call#110", "tel://110", false},
        {"a scheme of the web app's own", "appmsg://_make_phone_call#0592-5551234", "tel://0592-5551234", false},
        {"a position marker in the query", b + "/taxi/app/page?cmd=_get_gps_data", nullptr, true},
        {"a position marker as the scheme's host", "appmsg://_get_gps_data", nullptr, true},
        {"both markers: a position request only", b + "/taxi/app/_get_gps_data?_make_phone_call#110", nullptr, true},
        {"no marker", b + "/taxi/app/page?cmd=get_gps#110", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.clearOpenedURLs();
        page->response2Web(kHere);  // answered: a new request starts a new one
        ASSERT_TRUE(page->hasResponse());
        EXPECT_TRUE(page->webViewShouldStartLoadWithRequest(web, c.url, WebViewNavigationType::LinkClicked));
        EXPECT_EQ(!page->hasResponse(), c.position);
        if (c.dialled) {
            ASSERT_EQ(app.openedURLs().size(), 1u);
            EXPECT_EQ(app.openedURLs()[0], c.dialled);
        } else {
            EXPECT_TRUE(app.openedURLs().empty());
        }
    }
    // a page of another origin in the same view is not listened to
    Settings::shared().set("taxiWebAppUrl", "http://taxi.example:9091/entry.go");
    app.clearOpenedURLs();
    page->webViewShouldStartLoadWithRequest(web, b + "/taxi/app/_make_phone_call#110", WebViewNavigationType::LinkClicked);
    page->response2Web(kHere);
    page->webViewShouldStartLoadWithRequest(web, b + "/taxi/app/_get_gps_data", WebViewNavigationType::LinkClicked);
    page->webViewShouldStartLoadWithRequest(web, "appmsg://_get_gps_data", WebViewNavigationType::LinkClicked);
    driver().advance(1.0);
    EXPECT_TRUE(app.openedURLs().empty());
    EXPECT_TRUE(page->hasResponse());
}

// The same stand-in under another name: a site of another origin that really loads.
std::string otherOrigin(const std::string& base) {
    const std::string ip = "127.0.0.1";
    return "http://localhost" + base.substr(base.find(ip) + ip.size());
}

TEST_F(TaxiTest, ThePositionGoesOnlyToAPageOfTheWebAppsOrigin) {
    auto page = openWebApp();
    ASSERT_TRUE(page);
    source->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    WebView& web = *page->webView();
    const std::string b = base();
    const std::string port = b.substr(b.rfind(':') + 1);
    // asked for from the web app's page by an address of another origin: no request starts
    struct Case {
        const char* name;
        std::string url;
    } foreign[] = {
        {"another host", "http://taxi.example/_get_gps_data"},
        {"the same host under another name", otherOrigin(b) + "/taxi/app/_get_gps_data"},
        {"another port", "http://127.0.0.1:1/taxi/app/_get_gps_data"},
        {"another scheme", "https://127.0.0.1:" + port + "/taxi/app/_get_gps_data"},
        {"the web app's address as a user name", "http://127.0.0.1:" + port + "@taxi.example/_get_gps_data"},
        {"a page made of data", "data:text/html,_get_gps_data"},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.name);
        page->response2Web(kHere);  // answered: a new request would start a new one
        page->webViewShouldStartLoadWithRequest(web, c.url, WebViewNavigationType::LinkClicked);
        EXPECT_TRUE(page->hasResponse());
    }
    EXPECT_EQ(JcWebViewController::originOf("HTTP://User@127.0.0.1:80/x"), "http://127.0.0.1:80");
    EXPECT_EQ(JcWebViewController::originOf("http://127.0.0.1/x"), JcWebViewController::originOf("http://127.0.0.1:80/y"));

    // followed as a person does: the foreign page loads and hears nothing
    const size_t sent = scriptsSent(page);
    ASSERT_TRUE(driver().followLink(page->webView(), otherOrigin(b) + "/taxi/app/_get_gps_data"));
    source->pushFix(kHere);
    waitFor([&] { return !page->webView()->isLoading(); });
    driver().advance(6.0);
    EXPECT_EQ(JcWebViewController::originOf(page->webView()->URL()), JcWebViewController::originOf(otherOrigin(b)));
    EXPECT_EQ(scriptsSent(page), sent);
    EXPECT_EQ(source->requestCount(), 0u) << "nothing located for another site";

    // asked for by the web app, which then goes to another site before the fix: not told
    // (a fresh source: the fix above may still wait in the old one for someone who asks)
    page->releaseClLocation();
    source = std::make_shared<ScriptedLocationSource>();
    LocationSource::setShared(source);
    source->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    page->webView()->loadRequest(page->jcUrl());
    waitFor([&] { return !page->webView()->isLoading(); });
    ASSERT_TRUE(driver().followLink(page->webView(), b + "/taxi/app/_get_gps_data"));
    waitFor([&] { return !page->webView()->isLoading(); });
    ASSERT_FALSE(page->hasResponse());
    ASSERT_TRUE(driver().followLink(page->webView(), otherOrigin(b) + "/taxi/app/page"));
    waitFor([&] { return !page->webView()->isLoading(); });
    source->pushFix(kHere);
    driver().advance(6.0);
    EXPECT_GT(source->requestCount(), 0u);
    EXPECT_EQ(scriptsSent(page), sent) << "the position reached another site's page";

    // the web app's own page asking is still answered
    page->webView()->loadRequest(page->jcUrl());
    waitFor([&] { return !page->webView()->isLoading(); });
    ASSERT_TRUE(driver().followLink(page->webView(), b + "/taxi/app/_get_gps_data"));
    source->pushFix(kHere);
    waitFor([&] { return !page->webView()->isLoading(); });
    driver().advance(6.0);
    EXPECT_EQ(scriptsSent(page), sent + 1);
}

TEST_F(TaxiTest, OnSystemSevenLocatingStartsAtOnceWithoutAskingAndTheAppReloadsOnReturn) {
    auto device = DeviceProfile::current();
    device.systemVersion = "7.1";
    DeviceProfile::setCurrent(device);
    auto page = openWebApp();
    ASSERT_TRUE(page);
    driver().followLink(page->webView(), base() + "/taxi/app/_get_gps_data");
    source->pushFix(kHere);
    waitFor([&] { return !page->webView()->isLoading(); });
    driver().advance(1.0);
    EXPECT_EQ(scriptsSent(page), 1u);
    EXPECT_EQ(source->authorizationRequestCount(), 0u);

    // leaving releases the manager; coming back loads the web app again
    nav()->pushViewController(std::make_shared<ViewController>(), false);
    driver().advance(1.0);
    EXPECT_FALSE(page->locationManager());
    nav()->popViewController(false);
    driver().advance(0.1);
    EXPECT_EQ(page->webView()->request(), page->jcUrl());
}

TEST(TaxiWebAppTextTest, PositionTextKeepsSixDecimals) {
    EXPECT_EQ(JcWebViewController::positionJson({-33.8688, 151.2093}, 0).rfind("{\"lo\": 151.209300, \"la\": -33.868800, \"time\": \"", 0),
              0u);
}

}  // namespace
