#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "app/AppDelegate.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "shell/NoticeRead.h"
#include "shell/WebController.h"
#include "shell/WebHttpViewController.h"
#include "shell/WebViewController.h"
#include "shell/WebViewRequestSimple.h"
#include "tests/harness/AppTest.h"
#include "ui/ListFile.h"

using namespace platform;
using namespace qy;

namespace {

// An id appended here becomes the fourth piece after "NoticeContent": tabid, 125, ID, then the id.
// That is the piece NoticeRead::noticeIdIn returns, so changing the number of pieces would stop
// the tests from recording anything.
const std::string kNoticePath = "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/";

class WebPagesTest : public qy::testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The helpers below reach the navigation controller through the app delegate, so the app
        // has to be running before a test body starts.
        launch();
    }
    void TearDown() override {
        // The hook is shared by the whole process, and the one set by countWrites captures this
        // fixture. Left in place, it would be called after the fixture is gone and would also act
        // on later tests' writes.
        FileIO::setFailureHook(nullptr);
        AppTest::TearDown();
    }

    std::shared_ptr<NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    static std::string site() { return Settings::shared().operatorSiteUrl(); }
    static std::string noticeFile() { return AppHome::documentsPath() + "/noticeread.out"; }

    // Opened as the home screen's tiles open it: made by name, given address and title, pushed.
    std::shared_ptr<WebController> openWeb(const std::string& url, const std::string& title = "公告") {
        auto page = std::dynamic_pointer_cast<WebController>(ClassRegistry::shared().createViewController("WebController"));
        if (!page) return nullptr;
        page->setURL(url);
        page->setWebtitle(title);
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }

    // Both conditions are needed: a web view that has not begun the new load is not loading
    // either, but it still has the old address. Matching only a part lets the address carry a
    // query.
    bool waitForPage(const std::shared_ptr<WebView>& web, const std::string& pathPart) {
        return waitFor([&] { return !web->isLoading() && web->URL().find(pathPart) != std::string::npos; });
    }

    // Taps a notice in the list as a person does, and waits for it.
    void openNotice(const std::shared_ptr<WebController>& page, const std::string& id) {
        ASSERT_TRUE(driver().followLink(page->web(), site() + kNoticePath + id)) << screen();
        ASSERT_TRUE(waitForPage(page->web(), "/ID/" + id));
    }

    // Steps back in the web view's own history, so the same controller stays on screen and keeps
    // its state.
    void backToList(const std::shared_ptr<WebController>& page) {
        page->web()->goBack();
        ASSERT_TRUE(waitForPage(page->web(), "MobileNotice.aspx"));
    }

    static std::vector<std::string> idsIn(const Value& stored) {
        std::vector<std::string> ids;
        for (const auto& v : stored.items()) ids.push_back(v.description());
        return ids;
    }
    // The file once what was saved is written.
    static std::vector<std::string> fileIds() {
        SaveQueue::shared().flush();
        return idsIn(PropertyList::readArray(noticeFile()));
    }
    // The bytes on disk now, whatever is saved but not yet written.
    static std::vector<std::string> diskIds() {
        // No flush here, unlike fileIds, so a save still waiting in the queue does not show. A
        // file that is missing or cannot be read gives an empty list.
        auto bytes = FileIO::readFile(noticeFile());
        return bytes ? idsIn(PropertyList::parse(*bytes)) : std::vector<std::string>();
    }
    using Ids = std::vector<std::string>;

    // Counts the atomic writes of the notice file (done on the save queue's thread).
    std::atomic<int> writes = 0;
    void countWrites() {
        const std::string path = noticeFile();
        FileIO::setFailureHook([this, path](FileIO::Step step, const std::string& p) {
            // An atomic write ends in one rename onto the final path, so counting renames counts
            // completed replacements. Returning false lets the step go ahead; true would make it
            // fail.
            if (step == FileIO::Step::Rename && p == path) ++writes;
            return false;
        });
    }
};

TEST_F(WebPagesTest, NoticesOpenedFromTheListAreRecordedOnceInOrder) {
    countWrites();
    auto page = openWeb(site() + "/Mobile/MobileNotice.aspx");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "公告");
    ASSERT_TRUE(waitForPage(page->web(), "MobileNotice.aspx"));
    // Loading the list sets reads() to an empty array even when there is no file. It is not null,
    // which is what a page that never showed the list has.
    EXPECT_TRUE(page->reads().isArray());
    EXPECT_EQ(page->reads().count(), 0u);
    // Flushing first makes the missing file meaningful: otherwise a save could still be waiting in
    // the queue.
    EXPECT_TRUE(SaveQueue::shared().flush());
    EXPECT_FALSE(FileIO::exists(noticeFile()));

    openNotice(page, "101");
    EXPECT_EQ(fileIds(), Ids{"101"});
    EXPECT_TRUE(driver().findText("春节期间", true) || screen().find("春节期间") != std::string::npos) << screen();

    backToList(page);
    openNotice(page, "101");
    EXPECT_EQ(writes, 1);  // already read: the file is left alone
    backToList(page);
    openNotice(page, "102");
    EXPECT_EQ(fileIds(), (Ids{"101", "102"}));
    EXPECT_EQ(writes, 2);

    // the file is an array property list of strings
    auto stored = PropertyList::readArray(noticeFile());
    ASSERT_EQ(stored.count(), 2u);
    EXPECT_TRUE(stored[0].isText());
    EXPECT_EQ(NoticeRead::readIds(), stored);
}

// The list is reread on each return to it. Here the page knows 101, the file grows to 101, 103
// behind its back, and going back picks up both. Opening 102 then saves 101, 103, 102; with a
// stale list, 103 would be overwritten.
TEST_F(WebPagesTest, ReturningToTheListRereadsTheFile) {
    auto page = openWeb(site() + "/Mobile/MobileNotice.aspx");
    ASSERT_TRUE(waitForPage(page->web(), "MobileNotice.aspx"));
    openNotice(page, "101");
    // meanwhile another page records a notice
    auto list = NoticeRead::readIds();
    list.append(Value("103"));
    ASSERT_TRUE(ListFile::writeList(NoticeRead::kFileName, list));

    backToList(page);
    EXPECT_EQ(page->reads().count(), 2u);
    openNotice(page, "102");
    EXPECT_EQ(fileIds(), (Ids{"101", "103", "102"}));
}

// Recording depends on the list having been loaded in this page. Without it reads() stays null and
// nothing is written, so the id 7 put in the file beforehand must survive both notices.
TEST_F(WebPagesTest, ANoticeOpenedWithoutTheListIsNotRecorded) {
    ASSERT_TRUE(ListFile::writeList(NoticeRead::kFileName, Value::array({Value("7")})));
    auto page = openWeb(site() + kNoticePath + "101");
    ASSERT_TRUE(waitForPage(page->web(), "/ID/101"));
    EXPECT_FALSE(page->reads());
    EXPECT_EQ(fileIds(), Ids{"7"});
    // nor when it follows another notice's link
    ASSERT_TRUE(driver().followLink(page->web(), site() + kNoticePath + "102"));
    ASSERT_TRUE(waitForPage(page->web(), "/ID/102"));
    EXPECT_EQ(fileIds(), Ids{"7"});
}

TEST_F(WebPagesTest, ACorruptOrStrangeFileReadsAsEmptyAndIsReplacedWhole) {
    const std::string bad[] = {
        "\x00\x01garbage<plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>5</string>",  // cut short
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>5</string></dict></plist>",
        "",
    };
    for (const auto& contents : bad) {
        SCOPED_TRACE(contents);
        // Written straight to disk, past the save queue. This works in each round because fileIds
        // flushed the queue at the end of the round before, so no older save can land on top of
        // these contents.
        ASSERT_TRUE(FileIO::writeFileAtomically(noticeFile(), std::string_view(contents)));
        EXPECT_EQ(NoticeRead::readIds().count(), 0u);
        // Even a file holding a dictionary comes back as an array, so the page can append to the
        // result without checking its kind.
        EXPECT_TRUE(NoticeRead::readIds().isArray());

        auto page = openWeb(site() + "/Mobile/MobileNotice.aspx");
        ASSERT_TRUE(waitForPage(page->web(), "MobileNotice.aspx"));
        openNotice(page, "103");
        // Only the new id is there: the 5 in the cut-short file and in the dictionary is not
        // salvaged.
        EXPECT_EQ(fileIds(), Ids{"103"});
        // Removes this round's page, so the next one starts from the root with a new controller
        // that reads the new contents.
        nav()->popToRootViewController(false);
        driver().advance(1.0);
    }
}

TEST_F(WebPagesTest, AFailedWriteLeavesTheOldFileWholeAndTheNoticeUnread) {
    ASSERT_TRUE(ListFile::writeList(NoticeRead::kFileName, Value::array({Value("101")})));
    // on disk before writes start failing: the save queue would otherwise meet the hook with it
    ASSERT_TRUE(SaveQueue::shared().flush());
    auto page = openWeb(site() + "/Mobile/MobileNotice.aspx");
    ASSERT_TRUE(waitForPage(page->web(), "MobileNotice.aspx"));
    const std::string path = noticeFile();
    // Fails the write step, which comes before the rename, so the old file is never replaced. Only
    // the notice file is affected; other saves go through.
    FileIO::setFailureHook([path](FileIO::Step step, const std::string& p) { return step == FileIO::Step::Write && p == path; });
    openNotice(page, "102");  // still opens
    EXPECT_FALSE(SaveQueue::shared().flush());
    // Reads the bytes as they stand, because fileIds would flush the queue again.
    EXPECT_EQ(diskIds(), Ids{"101"});
    // the badge reads what a restart would find: 102 is not counted as read
    EXPECT_EQ(idsIn(NoticeRead::readIds()), (Ids{"101"}));
    FileIO::setFailureHook(nullptr);
    backToList(page);
    openNotice(page, "103");
    // 102 is gone for good: going back reread the file, which held only 101, and 103 was added to
    // that.
    EXPECT_EQ(fileIds(), (Ids{"101", "103"}));
}

// The address is cut at slashes after the first "NoticeContent". For
// ".../NoticeContent/tabid/125/ID/42/extra" the pieces are tabid, 125, ID, 42, extra, and the
// fourth is the id, whatever follows it. Too few pieces, or an empty fourth one as in ".../ID/",
// gives no id.
TEST_F(WebPagesTest, NoticeIdsAreCutFromTheFourthPieceAfterTheMarker) {
    struct Case { std::string address; std::optional<std::string> id; };
    const std::string base = "http://site.example/Mobile/MobileNotice/";
    const Case cases[] = {
        {base + "NoticeContent/tabid/125/ID/42", "42"},
        {base + "NoticeContent/tabid/125/ID/42/", "42"},
        {base + "NoticeContent/tabid/125/ID/42/extra", "42"},
        {base + "NoticeContent/a/b/c/d/NoticeContent/x", "d"},  // the first marker counts
        {base + "NoticeContent/tabid/125/ID/", std::nullopt},
        {base + "NoticeContent/tabid/125", std::nullopt},
        {base + "NoticeContent", std::nullopt},
        {"NoticeContent/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NoticeRead::noticeIdIn(c.address), c.id) << c.address;

    // such addresses still load in the page, and record nothing
    auto page = openWeb(site() + "/Mobile/MobileNotice.aspx");
    ASSERT_TRUE(waitForPage(page->web(), "MobileNotice.aspx"));
    ASSERT_TRUE(driver().followLink(page->web(), site() + "/Mobile/MobileNotice/NoticeContent/tabid"));
    ASSERT_TRUE(waitFor([&] { return !page->web()->isLoading(); }));
    EXPECT_NE(page->web()->request().find("NoticeContent/tabid"), std::string::npos);
    EXPECT_TRUE(SaveQueue::shared().flush());
    EXPECT_FALSE(FileIO::exists(noticeFile()));
}

TEST_F(WebPagesTest, WebPageShowsItsTitleAndGoesBackWithItsOwnButton) {
    auto page = openWeb(site() + "/Mobile/MobileCommunity.aspx", "晴屿公益");
    ASSERT_TRUE(waitForPage(page->web(), "MobileCommunity.aspx"));
    EXPECT_EQ(page->title(), "晴屿公益");
    EXPECT_EQ(page->web()->request(), site() + "/Mobile/MobileCommunity.aspx");
    ASSERT_TRUE(page->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
}

// Adds helpers for the banner page, whose retries happen without any user action. Its tests
// therefore count requests at the server, and wait for the network to fall quiet before trusting a
// count.
class BannerPageTest : public WebPagesTest {
protected:
    std::shared_ptr<WebHttpViewController> openBanner(const std::string& path) {
        auto page = std::dynamic_pointer_cast<WebHttpViewController>(
            ClassRegistry::shared().createViewController("WebHttpViewController"));
        if (!page) return nullptr;
        // The address has to be set before the push, since the page loads when it first appears.
        page->setRequest(site() + path);
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }
    static size_t requestsFor(const std::string& page) { return standin().requestsFor(page).size(); }
    // Looks among the web view's direct subviews for tag 99, the view laid over a failed page.
    // Null means that no failure is being shown.
    static std::shared_ptr<View> cover(const std::shared_ptr<WebHttpViewController>& page) {
        for (const auto& sub : page->webView()->subviews())
            if (sub->tag() == 99) return sub;
        return nullptr;
    }
    // The loop turns until nothing is left in flight.
    bool settleNetwork() {
        // Queued transfers count too: a retry waiting for its turn is not active yet, and a check
        // made then would miss it.
        return waitFor([] { return HttpClient::shared().activeTransfers() == 0 && HttpClient::shared().queuedTransfers() == 0; });
    }
};

TEST_F(BannerPageTest, LoadsOnceOnFirstAppearance) {
    auto page = openBanner("/Mobile/MobileRentCar.aspx");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "晴屿畅途");
    EXPECT_TRUE(page->hasLoaded());
    ASSERT_TRUE(waitForRequests("MobileRentCar.aspx", 1));
    ASSERT_TRUE(waitFor([&] { return !page->webView()->isLoading(); }));

    // covered by another page and shown again: no second load
    auto other = std::make_shared<BaseViewController>();
    nav()->pushViewController(other, true);
    driver().advance(1.0);
    nav()->popViewController(true);
    driver().advance(1.0);
    EXPECT_TRUE(page->isVisible());
    // A wrongly repeated load would need time to reach the server, so the count is read only once
    // nothing is in flight.
    ASSERT_TRUE(settleNetwork());
    EXPECT_EQ(requestsFor("MobileRentCar.aspx"), 1u);
}

// One retry is allowed per failure until a load succeeds. The requests add up as 1 failed load, 2
// its retry, 3 the load that succeeds, 4 the followed link that fails, 5 the retry allowed again.
// Without the re-arming the count would stop at 4.
TEST_F(BannerPageTest, AFailureIsCoveredAndRetriedOnceUntilALoadSucceeds) {
    standin::Fault drop;
    drop.dropConnection = true;
    standin().setFault("MobileRentCar.aspx", drop);
    auto page = openBanner("/Mobile/MobileRentCar.aspx");
    ASSERT_TRUE(page);
    // the failed load and its one retry, which fails too: one cover, no third try
    ASSERT_TRUE(waitForRequests("MobileRentCar.aspx", 2));
    ASSERT_TRUE(settleNetwork());
    EXPECT_EQ(requestsFor("MobileRentCar.aspx"), 2u);
    auto first = cover(page);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), Rect(0, 0, page->webView()->frame().width(), page->webView()->frame().height()));
    size_t covers = 0;
    for (const auto& sub : page->webView()->subviews()) covers += sub->tag() == 99;
    EXPECT_EQ(covers, 1u);

    // a load that succeeds takes the cover away and re-arms the retry
    standin().clearFaults();
    page->webView()->loadRequest(site() + "/Mobile/MobileRentCar.aspx");
    // The cover goes only once the load has succeeded, so waiting for both conditions also shows
    // that the third request was answered.
    ASSERT_TRUE(waitFor([&] { return !cover(page) && !page->webView()->isLoading(); }));
    EXPECT_EQ(requestsFor("MobileRentCar.aspx"), 3u);

    standin().setFault("MobileRentCar.aspx", drop);
    ASSERT_TRUE(driver().followLink(page->webView(), site() + "/Mobile/MobileRentCar.aspx"));
    ASSERT_TRUE(waitForRequests("MobileRentCar.aspx", 5));
    ASSERT_TRUE(settleNetwork());
    EXPECT_EQ(requestsFor("MobileRentCar.aspx"), 5u);
    EXPECT_TRUE(cover(page));
}

// The loader puts a slash between root and path and tidies nothing. A root ending in "/" and a
// path starting with "/" therefore give three in a row, while "page.html" on a root without a
// final slash gets just one. The optional third argument replaces the default root.
TEST_F(WebPagesTest, PathLoaderJoinsTheRootAndThePathAsTheyAre) {
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 460));
    const std::string root = Settings::shared().webServiceBaseUrl();
    ASSERT_EQ(root.back(), '/');
    RequestSimple::loadUrl(*web, "/common/notices.jsp?fromOs=IOS");
    EXPECT_EQ(web->request(), root + "//common/notices.jsp?fromOs=IOS");
    EXPECT_NE(web->request().find("KovaltWebService///common/notices.jsp"), std::string::npos);
    ASSERT_TRUE(waitForRequests("notices.jsp", 1));
    // The server received the same three slashes, so nothing on the way to it collapses them.
    EXPECT_EQ(standin().requestsFor("notices.jsp").back().target, "/KovaltWebService///common/notices.jsp?fromOs=IOS");
    RequestSimple::loadUrl(*web, "page.html", standin().baseUrl());
    EXPECT_EQ(web->request(), standin().baseUrl() + "/page.html");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
}

// The web view does not exist until the first setRequest, which creates it and adds it to the
// page's view. Later calls load into that same web view, so a pointer to it stays good across
// addresses.
TEST_F(WebPagesTest, PlainWebPageMakesOneWebViewAndLoadsEachAddress) {
    auto page = std::make_shared<WebViewController>();
    nav()->pushViewController(page, true);
    driver().advance(1.0);
    EXPECT_EQ(page->title(), "晴屿畅途");
    EXPECT_FALSE(page->webView());
    page->setRequest(site() + "/Mobile/MoreContent/Help.aspx");
    auto web = page->webView();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->superview(), page->view());
    // The web view fills the page's area, which lies below the bars already.
    EXPECT_EQ(web->frame(), page->view()->bounds());
    // On the 568-point screen this leaves 504 points; a web view sized to the whole screen would
    // run past the bottom.
    EXPECT_EQ(web->frame().height(), 568 - 64);
    ASSERT_TRUE(waitForPage(web, "Help.aspx"));
    page->setRequest(site() + "/Mobile/MoreContent/Function.aspx");
    EXPECT_EQ(page->webView(), web);
    ASSERT_TRUE(waitForPage(web, "Function.aspx"));
}

}  // namespace
