// The web view against a real local server: loads, links, delegate answers, failures.

#include <gmock/gmock.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/ScrollView.h"
#include "platform/view/WebView.h"
#include "standin/StandinServer.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A small HTTP server on a loopback port, run by its own thread. The constructor returns only once
// the server is running, so a test may ask for a page at once. The destructor must end the
// listening loop before it joins, as the join waits for that loop to return.
class PageServer {
public:
    PageServer() {
        // the client keeps connections open; a short keep-alive lets the server stop quickly
        m_server.set_keep_alive_timeout(1);
        // The page holds traps for the reader: entities and outer spaces in the title, a tag
        // inside a script string, a style block, a link inside a comment and a link with a
        // relative address in single quotes.
        m_server.Get("/notices", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<html><head><title> 公告 &amp; 通知 </title><script>var x = "<b>hidden</b>";</script>
                <style>p { color: red }</style></head>
                <body><h1>通知列表</h1><p>第一条&nbsp;通知 &#x4E00;</p>
                <a href="/Mobile/NoticeContent/tabid/125/ID/42">公交改线</a> <!-- <a href="/gone">x</a> -->
                <a href='../up?x=1'>上一级</a></body></html>)",
                            "text/html; charset=utf-8");
        });
        // The path is a regular expression, so any address below this prefix gets the same page.
        m_server.Get(R"(/Mobile/NoticeContent/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<title>公交改线</title><p>内容</p>", "text/html; charset=utf-8");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<title>Not Found</title>", "text/html");
        });
        // Binding comes before the thread starts, so the port is known to `url` and to the
        // destructor without any locking.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Listening blocks until `stop` is called, hence a thread of its own.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // a stop before the server runs would be lost and the join would wait for ever
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer() {
        m_server.stop();
        qy::standin::shutDownAcceptedConnections(m_port);
        m_thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Records every callback; refuses addresses holding `refuse`.
class WebRecorder : public WebViewShouldStartLoad, public WebViewDidStartLoad, public WebViewDidFinishLoad, public WebViewDidFailLoad {
public:
    std::vector<std::string> calls;
    std::string refuse;
    int finished = 0, failed = 0;
    // The names are indexed by the enum's number and so must keep the enum's order. The refused
    // call is recorded too, since the record is made before the answer.
    bool webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type) override {
        const char* names[] = {"link", "form", "backForward", "reload", "resubmit", "other"};
        size_t path = url.find('/', 8);
        calls.push_back(std::string("should:") + names[int(type)] + ":" + (path == std::string::npos ? url : url.substr(path)));
        // The empty check is needed because an empty string is found in every address, which would
        // refuse them all.
        return refuse.empty() || url.find(refuse) == std::string::npos;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    // The title is read during the callback, so the expected "finish:" entries also prove that the
    // page is already in place when the delegate hears of it.
    void webViewDidFinishLoad(WebView& w) override {
        ++finished;
        calls.push_back("finish:" + w.pageTitle());
    }
    void webViewDidFailLoadWithError(WebView&, const HttpError&) override {
        ++failed;
        calls.push_back("fail");
    }
};

// Puts a web view below the top 64 points of a root page and records its callbacks. Tests start a
// load, wait with `waitFinished`, then look at the view and at `rec->calls`.
class WebViewTest : public viewctl::ViewCtlTest {
protected:
    void SetUp() override {
        // The base goes first, as the lines below use the window it provides.
        ViewCtlTest::SetUp();
        auto page = std::make_shared<ViewController>();
        window->setRootViewController(page);
        web = std::make_shared<WebView>(Rect(0, 64, 320, 504));
        page->view()->addSubview(web);
        web->setDelegate(rec);
    }
    // `n` counts every load that ended since the test began, finished or failed, not just the
    // latest one. A second load therefore waits for 2. A refused load adds to neither count and
    // can't be waited for this way.
    bool waitFinished(int n) { return driver.waitFor([&] { return rec->finished + rec->failed >= n; }); }
    // Built with the fixture, so it is already running when `SetUp` begins.
    PageServer server;
    std::shared_ptr<WebView> web;
    std::shared_ptr<WebRecorder> rec = std::make_shared<WebRecorder>();
};

TEST_F(WebViewTest, LoadsAPageAndKeepsWhatAPersonWouldSee) {
    web->loadRequest(server.url("/notices"));
    // Nothing has run the loop since the request, so the load can't have ended yet.
    EXPECT_TRUE(web->isLoading());
    ASSERT_TRUE(waitFinished(1));
    EXPECT_THAT(rec->calls, ElementsAre("should:other:/notices", "start", "finish:公告 & 通知"));
    EXPECT_EQ(web->URL(), server.url("/notices"));
    // Each block element starts a line, while the two links share one with a single space between
    // them. The character reference &#x4E00; becomes 一.
    EXPECT_EQ(web->pageText(), "通知列表\n第一条 通知 一\n公交改线 上一级") << "no script, style or comment text";
    ASSERT_EQ(web->links().size(), 2u);
    EXPECT_EQ(web->links()[0].url, server.url("/Mobile/NoticeContent/tabid/125/ID/42"));
    // The page lies at the root, so "../up?x=1" has no folder to climb out of and becomes
    // "/up?x=1".
    EXPECT_EQ(web->links()[1].url, server.url("/up?x=1"));
    EXPECT_THAT(driver.screenText(), HasSubstr("web: " + server.url("/notices") + " \"公告 & 通知\""));

    // the user taps a link: should-start says it was a link, then it loads
    ASSERT_TRUE(driver.followLink("/Mobile/NoticeContent/tabid/125/ID/42"));
    ASSERT_TRUE(waitFinished(2));
    // A full load records three calls (should, start, finish). The first load fills indexes 0 to
    // 2, so this one begins at 3, and the step back below begins at 6.
    EXPECT_EQ(rec->calls[3], "should:link:/Mobile/NoticeContent/tabid/125/ID/42");
    EXPECT_EQ(web->pageTitle(), "公交改线");
    EXPECT_TRUE(web->canGoBack());

    web->goBack();
    ASSERT_TRUE(waitFinished(3));
    EXPECT_EQ(rec->calls[6], "should:backForward:/notices");
    EXPECT_EQ(web->pageTitle(), "公告 & 通知");
}

TEST_F(WebViewTest, ARefusedAddressLoadsNothing) {
    // Set before the first load, which still passes because its address does not hold this text.
    rec->refuse = "_get_gps_data";
    web->loadRequest(server.url("/notices"));
    ASSERT_TRUE(waitFinished(1));
    rec->calls.clear();
    // Following the link succeeds even though the delegate then refuses it: the result tells of
    // the tap, not of the load.
    ASSERT_TRUE(driver.followLink("http://127.0.0.1:1/bridge?_get_gps_data"));
    // A refusal brings no finish or fail to wait for, so the loop is run until idle to give any
    // wrongly started load its chance to show.
    driver.runUntilIdle();
    EXPECT_THAT(rec->calls, ElementsAre("should:link:/bridge?_get_gps_data"));
    EXPECT_FALSE(web->isLoading());
    // The page shown before the refusal stays the current one.
    EXPECT_EQ(web->URL(), server.url("/notices"));
}

TEST_F(WebViewTest, ADeadHostOrAnOddSchemeFailsAndReloadTriesTheSameAddressAgain) {
    // a port nobody listens on: take a free one and let it go without listening
    int deadPort = 0;
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one;
        // `getsockname` then tells which it chose. As `listen` is never called, a connection to
        // that port is refused.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        deadPort = ntohs(addr.sin_port);
        ::close(fd);
    }
    std::string dead = "http://127.0.0.1:" + std::to_string(deadPort) + "/page";
    web->loadRequest(dead);
    ASSERT_TRUE(waitFinished(1));
    // A failed load is still announced as started; the failure takes the place of the finish.
    EXPECT_THAT(rec->calls, ElementsAre("should:other:/page", "start", "fail"));

    // The address never gave a page, yet reload must go back to it rather than do nothing.
    web->reload();
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(rec->calls[3], "should:reload:/page");
    EXPECT_EQ(rec->failed, 2);

    // A scheme the view can't load has to end in a failure callback, not in silence, or a page
    // waiting for the outcome would wait for ever.
    web->loadRequest("weixin://dl/chat");
    ASSERT_TRUE(waitFinished(3));
    EXPECT_EQ(rec->failed, 3);

    // an error page is still a page
    web->loadRequest(server.url("/missing"));
    ASSERT_TRUE(waitFinished(4));
    // The fourth load is the first to finish: three failures and one finish make the 4 waited for.
    // An HTTP error status alone is not a failure.
    EXPECT_EQ(rec->finished, 1);
    EXPECT_EQ(web->lastStatus(), 404);
}

TEST_F(WebViewTest, ALoadReplacedBeforeItsPageArrivesIsDroppedQuietly) {
    web->loadRequest(server.url("/missing"));
    // The loop has not run between the two calls, so the first load is replaced before any reply
    // could be handled.
    web->loadRequest(server.url("/notices"));
    ASSERT_TRUE(waitFinished(1));
    // The first reply may still be on its way when the second page finishes. Waiting for the
    // transfers to end and then draining the loop gives it the chance to do harm; checking the
    // counts earlier could miss a late callback.
    driver.waitFor([] { return HttpClient::shared().activeTransfers() == 0; }, 2);
    driver.runUntilIdle();
    EXPECT_EQ(rec->finished, 1);
    EXPECT_EQ(rec->failed, 0);
    EXPECT_EQ(web->pageTitle(), "公告 & 通知");
}

TEST_F(WebViewTest, ScriptsAreRecordedAndAnsweredByTheHook) {
    // Without a hook the answer is empty, but the script is recorded all the same, which is why
    // the list at the end holds it twice.
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "");
    // The hook gets the view itself, so its answer follows the page loaded at the time of the
    // call, not the one present when the hook was set.
    web->setScriptHandler([](WebView& w, const std::string& script) {
        return script == "document.title" ? w.pageTitle() + "!" : std::string();
    });
    web->loadHTMLString("<title>本地</title>");
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "本地!");
    EXPECT_THAT(web->evaluatedScripts(), ElementsAre("document.title", "document.title"));
}

// The title is drawn only if there is one and the text does not already open with it. In the first
// case the heading 公告 equals the title, so drawing it would show the same words twice; the third
// page has no title at all.
TEST_F(WebViewTest, TheTitleIsDrawnAboveTheTextUnlessThePageOpensWithItAsItsOwnHeading) {
    struct Case {
        const char* html;
        bool heading;
    } cases[] = {
        {"<html><head><title>公告</title></head><body><h3>公告</h3><ul><li>18路临时改道通知</li></ul></body></html>", false},
        {"<html><head><title>公交改线</title></head><body><p>18路临时改道通知</p></body></html>", true},
        {"<html><body><p>18路临时改道通知</p></body></html>", false},
    };
    // The wait counts loads over the whole test, so each case has to wait for one more than the
    // last.
    int loads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        web->loadHTMLString(c.html);
        ASSERT_TRUE(waitFinished(++loads));
        EXPECT_EQ(web->drawsTitleHeading(), c.heading);
    }
}

// A page longer than its view (the search tab's 64-point notices strip) scrolls as far as its
// last line, so a drag brings the last link into view; a shorter one does not scroll, and a
// new page opens at its top.
TEST_F(WebViewTest, APageLongerThanTheViewScrollsToItsLastLine) {
    web->setFrame(Rect(0, 391, 320, 64));
    web->loadHTMLString("<html><body><ul><li><a href=\"/n/1\">18路临时改道通知</a></li>"
                        "<li><a href=\"/n/2\">春节期间公交运营时间调整</a></li>"
                        "<li><a href=\"/n/3\">新开通定制公交线路的通知</a></li></ul></body></html>",
                        "http://h/");
    ASSERT_TRUE(waitFinished(1));
    ASSERT_EQ(web->links().size(), 3u);
    auto scroll = web->scrollView();
    const double textHeight = TextMetrics::measure(web->pageText(), Font::system(15), {320 - 24, 0}).height;
    EXPECT_GE(scroll->contentSize().height, textHeight + 24);
    EXPECT_EQ(scroll->contentSize(), web->pageSize());
    // The furthest offset is the content's height less the view's: content 100 points high in this
    // 64-point view could scroll by 36.
    const double most = scroll->contentSize().height - 64;
    ASSERT_GT(most, 0);
    // Each drag asks for 60 points more, and the offset must stop exactly at `most` instead of
    // running past it.
    for (int i = 0; i < 4; ++i) driver.pan(web, Point{0, -60});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, most) << "the last notice is reached";
    // the view grows taller than the page: the offset comes back within it
    web->setFrame(Rect(0, 0, 320, 504));
    // Layout is called by hand because nothing has run the loop since the frame changed, and the
    // offset is read straight after.
    web->layoutSubviews();
    EXPECT_EQ(scroll->contentOffset().y, 0);
    driver.pan(web, Point{0, -60});
    EXPECT_EQ(scroll->contentOffset().y, 0) << "a page shorter than its view does not scroll";

    web->setFrame(Rect(0, 391, 320, 64));
    web->layoutSubviews();
    driver.pan(web, Point{0, -60});
    // Guards the check below: had the view not scrolled, an offset of 0 after the new load would
    // prove nothing.
    ASSERT_GT(scroll->contentOffset().y, 0);
    web->loadHTMLString("<html><body><p>第二页</p><p>第二页</p><p>第二页</p><p>第二页</p></body></html>", "http://h/");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A list page of `n` notices, each a paragraph with its link.
std::string noticeList(int n) {
    std::string html = "<html><body>";
    // Numbering starts at 1, so notice 5 has the text 第5条通知, the link 详情5 and the address /n/5. A
    // count below 1 gives an empty page.
    for (int i = 1; i <= n; ++i)
        html += "<p>第" + std::to_string(i) + "条通知</p><a href=\"/n/" + std::to_string(i) + "\">详情" + std::to_string(i) + "</a>";
    return html + "</body></html>";
}

// Matches a whole line with its two-space indent, so 详情3 is not found in a line reading 详情30. The
// text needs a line break after its last line, which is why callers append one.
bool listsLine(const std::string& screen, const std::string& line) { return screen.find("\n  " + line + "\n") != std::string::npos; }

// The text screen lists what the strip shows: the lines and links in view, wherever it is
// scrolled, and a finger finds the page only by those.
TEST_F(WebViewTest, TheScreenListsOnlyTheLinesAndLinksInTheViewWhereverItIsScrolled) {
    web->setFrame(Rect(0, 391, 320, 64));
    web->loadHTMLString(noticeList(30), "http://h/");
    ASSERT_TRUE(waitFinished(1));
    std::string screen = driver.screenText() + "\n";
    EXPECT_TRUE(listsLine(screen, "第1条通知")) << screen;
    EXPECT_TRUE(listsLine(screen, "link: 详情1 \u2192 http://h/n/1")) << screen;
    // Notice 5 is near the top yet already outside the 64 points, so this catches a list that is
    // merely shortened as well as one that shows everything.
    for (const char* away : {"第30条通知", "第5条通知", "详情5"}) EXPECT_FALSE(listsLine(screen, away)) << away;
    EXPECT_EQ(screen.find("http://h/n/30"), std::string::npos) << screen;
    // The page's lines are not views of their own; a text found in the page answers with the web
    // view.
    EXPECT_EQ(driver.findText("第1条通知"), web);
    EXPECT_EQ(driver.findText("第30条通知"), nullptr);

    // at the end of the page: its last lines and links, not its first
    auto scroll = web->scrollView();
    // The furthest offset the page allows, which puts its last line at the bottom of the view.
    scroll->setContentOffset(Point{0, scroll->contentSize().height - 64});
    screen = driver.screenText() + "\n";
    EXPECT_TRUE(listsLine(screen, "详情30")) << screen;
    EXPECT_TRUE(listsLine(screen, "link: 详情30 \u2192 http://h/n/30")) << screen;
    EXPECT_FALSE(listsLine(screen, "第1条通知")) << screen;
    // The line break ends the address, so that of notice 10 would not count as that of notice 1.
    EXPECT_EQ(screen.find("http://h/n/1\n"), std::string::npos) << screen;
    EXPECT_EQ(driver.findText("详情30"), web);
    EXPECT_EQ(driver.findText("第1条通知"), nullptr);
    // a link out of view is still known to be there
    EXPECT_FALSE(driver.tapLink("详情1"));
    // The reason matters as much as the refusal: it tells a link that needs scrolling to from one
    // that is not on the page.
    EXPECT_THAT(driver.takeWhyNot(), HasSubstr("out of view"));
}

// A paragraph longer than the view is listed as the lines of it in view, with "…" where it
// goes on above or below.
TEST_F(WebViewTest, AParagraphSeenInPartIsListedAsItsLinesInViewWithMarksWhereItIsCut) {
    web->setFrame(Rect(0, 64, 320, 90));
    std::string words;
    // Numbered sentences show which part is listed: sentence 0 belongs to the first lines and
    // sentence 59 to the last.
    for (int i = 0; i < 60; ++i) words += "第" + std::to_string(i) + "句。";
    web->loadHTMLString("<p>开头</p><p>" + words + "</p>", "http://h/");
    ASSERT_TRUE(waitFinished(1));
    std::string screen = driver.screenText();
    EXPECT_THAT(screen, HasSubstr("\n  开头\n  第0句。"));
    const size_t cut = screen.find("\u2026");
    ASSERT_NE(cut, std::string::npos) << screen;
    EXPECT_EQ(screen.find("第59句。"), std::string::npos) << screen;

    web->scrollView()->setContentOffset(Point{0, web->scrollView()->contentSize().height - 90});
    screen = driver.screenText();
    // The line break right after the last sentence shows that no mark follows when the paragraph
    // ends in view.
    EXPECT_THAT(screen, HasSubstr("第59句。\n")) << screen;
    EXPECT_THAT(screen, HasSubstr("\n  \u2026")) << "cut above";
    EXPECT_EQ(screen.find("开头"), std::string::npos) << screen;
}

// A long paragraph is laid out in pieces; its lines are the same as when it is laid out whole,
// and so is the height of a page of many paragraphs.
TEST_F(WebViewTest, ALongPageIsLaidOutAsItWouldBeWhole) {
    struct Case {
        std::string name;
        std::string html;
    };
    // The first text has no spaces and must break between characters, the second is made of many
    // short blocks, and the third breaks at spaces and has a title drawn above it.
    std::string paragraph, paragraphs, latin;
    for (int i = 0; i < 700; ++i) paragraph += "晴屿公交" + std::to_string(i) + "，";
    for (int i = 0; i < 300; ++i) paragraphs += "<p>第" + std::to_string(i) + "段</p>";
    for (int i = 0; i < 900; ++i) latin += "word" + std::to_string(i) + " ";
    const Case cases[] = {{"one long paragraph", "<p>" + paragraph + "</p>"},
                          {"many paragraphs", paragraphs},
                          {"words", "<title>标题</title><p>" + latin + "</p>"}};
    int loads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web->loadHTMLString(c.html, "http://h/");
        ASSERT_TRUE(waitFinished(++loads));
        // The expected height comes from measuring the whole text in one go. The comparisons below
        // are exact, so the pieces must break their lines at the same places and add no rounding
        // of their own.
        double whole = 24 + TextMetrics::measure(web->pageText(), Font::system(15), {320 - 24, 0}).height;
        // Only the third page gets here: its title 标题 is not how its text opens. The heading is
        // measured in bold 18 points, with 10 points between it and the text.
        if (web->drawsTitleHeading()) whole += TextMetrics::measure(web->pageTitle(), Font::boldSystem(18), {320 - 24, 0}).height + 10;
        EXPECT_EQ(web->pageSize().height, whole);
        EXPECT_EQ(web->scrollView()->contentSize().height, whole);
    }
}

// A large page is read and laid out off the main loop and shown when that is done; a newer
// load made meanwhile wins.
TEST_F(WebViewTest, ALargePageIsShownOnceReadAndANewerLoadWins) {
    std::string html = "<title>大</title>";
    for (int i = 0; i < 3000; ++i) html += "<p>第" + std::to_string(i) + "段</p>";
    // Keeps the test honest if the page is ever made smaller. In UTF-8 each paragraph takes 13
    // bytes plus its digits, so the 3000 of them come to 49890 bytes, well above 32768.
    ASSERT_GT(html.size(), 32u * 1024);
    web->loadHTMLString(html, "http://h/big");
    web->loadHTMLString("<p>小</p>", "http://h/small");
    ASSERT_TRUE(waitFinished(1));
    // The small page may finish while the big one is still being read. Only when no page is in
    // preparation and the loop is drained has the outdated result had its chance to replace the
    // small page.
    driver.waitFor([] { return WebView::pagesInPreparation() == 0; });
    driver.runUntilIdle();
    EXPECT_EQ(rec->finished, 1);
    EXPECT_EQ(web->pageText(), "小");

    // The same page loaded alone does appear, which shows that it was dropped above for being
    // overtaken and not for its size.
    web->loadHTMLString(html, "http://h/big");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->URL(), "http://h/big");
    EXPECT_THAT(web->pageText(), HasSubstr("第2999段"));
    EXPECT_THAT(driver.screenText(), HasSubstr("\n  第0段\n"));
}

TEST(WebViewTextTest, AddressesResolveAgainstThePage) {
    struct Case {
        const char* base;
        const char* ref;
        const char* want;
    };
    const Case cases[] = {
        {"http://h:8/a/b/c.aspx?q=1", "d.aspx", "http://h:8/a/b/d.aspx"},
        {"http://h:8/a/b/c.aspx", "../x", "http://h:8/a/x"},
        {"http://h:8/a/b/c.aspx", "/root?y=2", "http://h:8/root?y=2"},
        {"http://h:8/a/b/c.aspx?q=1", "?q=2", "http://h:8/a/b/c.aspx?q=2"},
        {"http://h:8/a", "#top", "http://h:8/a#top"},
        {"https://h/a", "//cdn/x.js", "https://cdn/x.js"},
        {"http://h", "x", "http://h/x"},
        {"http://h/a/", "tel:0532", "tel:0532"},
        {"http://h/a/../../../", "../../b", "http://h/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebView::resolveUrl(c.base, c.ref), c.want) << c.base << " + " << c.ref;
}

TEST(WebViewTextTest, OddPagesGiveTextWithoutCrashing) {
    // These pages break off inside a tag, an entity, a script or a comment. The results are not
    // compared; reaching the end of the loop is the test.
    for (const char* html : {"", "<", "<title>", "<a href=", "&#xFFFFFFFF; &#; &bogus; & <script>never closed",
                             "<title>a</title", "<a href=\"x\">y", "<!-- open comment"}) {
        SCOPED_TRACE(html);
        WebView::extractTitle(html);
        WebView::extractText(html);
        WebView::extractLinks(html, "http://h/");
    }
    // A break ends the line, while an inline tag only separates the words with a space.
    EXPECT_EQ(WebView::extractText("a<br>b<span>c</span>"), "a\nb c");
    // an entity ends within a few characters of its '&', however many there are
    EXPECT_EQ(WebView::extractText("&amp; &lt;b&gt; & x &#x4E00; &notanentityatall;"), "& <b> & x 一 &notanentityatall;");
    // Each of the 20000 bare signs stays as it is and the entity at the end adds one more, hence
    // 20001.
    EXPECT_EQ(WebView::extractText(std::string(20000, '&') + "&amp;").size(), 20001u);
    EXPECT_EQ(WebView::extractTitle("<TITLE>Upper</TITLE>"), "Upper");
}

}  // namespace
