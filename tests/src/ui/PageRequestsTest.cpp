// The page-request mechanism of the page bases, over real HTTP against the stand-in: the
// page's own busy indicator, nothing for a page that has left its stack (through the reply
// cache too), commits sent once, and the page's failure text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/DataAskKey.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Window.h"
#include "tests/harness/AppTest.h"
#include "ui/BaseViewController.h"
#include "ui/LoadingView.h"
#include "ui/ToastView.h"

using namespace platform;
using namespace qy;

namespace {

using standin::Fault;

// A page that writes down what it is told.
class Page : public BaseViewController, public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    explicit Page(std::string name) : m_name(std::move(name)) {}
    void loadView() override { setView(std::make_shared<View>(Rect(0, 0, 320, 568))); }
    void requestJsonFinished(const Value& json, const std::string& address) override {
        heard.push_back(m_name + " reply " + address.substr(address.rfind('/') + 1) + (json.isNull() ? " none" : ""));
    }
    void requestError(const ServiceError&, const std::string& address) override {
        heard.push_back(m_name + " failure " + address.substr(address.rfind('/') + 1));
    }
    std::vector<std::string> heard;

private:
    std::string m_name;
};

class PageRequestsTest : public qy::testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ToastView::me()->hidden();
        LoadingView::hideWithAnimated(false);
        m_window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        m_nav = std::make_shared<NavigationController>();
        m_nav->setViewControllers({std::make_shared<Page>("root")}, false);
        m_window->setRootViewController(m_nav);
        m_window->makeKeyAndVisible();
    }
    void TearDown() override {
        standin().releaseReplies();
        waitForQuiet();
        AppTest::TearDown();
    }

    std::shared_ptr<Page> push(const std::string& name) {
        auto page = std::make_shared<Page>(name);
        m_nav->pushViewController(page, false);
        RunLoop::main().advance(1.0);
        return page;
    }
    void pop() {
        m_nav->popViewController(false);
        RunLoop::main().advance(1.0);
    }
    static std::shared_ptr<JxWebServiceAsk> ask(const std::string& action) {
        auto a = std::make_shared<JxWebServiceAsk>();
        a->setAction(action);
        return a;
    }
    // Lets fades run out.
    static void fade() { RunLoop::main().advance(1.0); }

    std::shared_ptr<Window> m_window;
    std::shared_ptr<NavigationController> m_nav;
};

TEST_F(PageRequestsTest, AReplyHidesOnlyTheIndicatorItsOwnPageShowed) {
    standin().holdReplies("jx/getSchools");
    standin().holdReplies("jx/getDate");
    auto first = push("first");
    first->requests().send(ask("getSchools"), Value::dictionary());
    EXPECT_TRUE(busyShown());
    EXPECT_EQ(LoadingView::shareInstance()->labelInfo()->text(), "通讯中，请稍候...");
    ASSERT_TRUE(waitForHeld("jx/getSchools"));

    // A second page covers the first and shows its own indicator.
    auto second = push("second");
    second->requests().send(ask("getDate"), Value::dictionary());
    second->requests().send(ask("getDate"), Value::dictionary({{"n", "2"}}));
    ASSERT_TRUE(waitForHeld("jx/getDate", 2));

    // The covered page is still on its stack: it hears its reply, and leaves the second
    // page's indicator alone.
    standin().releaseReplies("jx/getSchools");
    ASSERT_TRUE(waitFor([&] { return !first->heard.empty(); }));
    EXPECT_EQ(first->heard, std::vector<std::string>{"first reply getSchools"});
    fade();
    EXPECT_TRUE(busyShown());
    EXPECT_EQ(second->requests().busyCount(), 2);

    // The second page's indicator goes with its last reply, not its first.
    standin().releaseReplies("jx/getDate");
    ASSERT_TRUE(waitFor([&] { return second->heard.size() == 2; }));
    ASSERT_TRUE(waitForQuiet());
    fade();
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(second->requests().busyCount(), 0);
}

TEST_F(PageRequestsTest, APageThatLeftItsStackHearsNothingDirectOrThroughTheCache) {
    standin().holdReplies("jx/getSchools");
    standin().holdReplies("jx/getDate");
    auto key = DataAskKey::initWithAction("jx/getSchools", WebServiceAsk::webServiceBaseUrl());
    auto gone = push("gone");
    gone->requests().sendCached(key);
    gone->requests().send(ask("getDate"), Value::dictionary());
    ASSERT_TRUE(waitForHeld("jx/getSchools"));
    pop();  // the test still holds the page: it is alive, but off its stack

    // Another page asks the same key while it is in flight: one transfer serves it.
    auto staying = push("staying");
    staying->requests().sendCached(key);
    standin().releaseReplies();
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(standin().requestsFor("jx/getSchools").size(), 1u);
    EXPECT_EQ(staying->heard, std::vector<std::string>{"staying reply getSchools"});
    EXPECT_TRUE(gone->heard.empty());
    EXPECT_TRUE(gone->requests().pageGone());

    // A page let go while its request is out is not kept alive for its reply.
    standin().holdReplies("jx/getDate");
    std::weak_ptr<Page> weak;
    {
        auto freed = push("freed");
        freed->requests().send(ask("getDate"), Value::dictionary());
        weak = freed;
    }
    ASSERT_TRUE(waitForHeld("jx/getDate"));
    pop();
    EXPECT_TRUE(weak.expired());
    standin().releaseReplies();
    ASSERT_TRUE(waitForQuiet());
    fade();
    EXPECT_FALSE(busyShown());
}

TEST_F(PageRequestsTest, ACommitIsSentOnceWhileItIsOut) {
    standin().holdReplies("jx/getDate");
    auto page = push("page");
    EXPECT_TRUE(page->requests().send(ask("getDate"), Value::dictionary(), {.once = true}));
    EXPECT_FALSE(page->requests().send(ask("getDate"), Value::dictionary(), {.once = true}));
    EXPECT_TRUE(page->requests().committing());
    // An ordinary request is not a commit and still goes.
    EXPECT_TRUE(page->requests().send(ask("getSchools"), Value::dictionary()));
    ASSERT_TRUE(waitForHeld("jx/getDate"));
    standin().releaseReplies();
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(standin().requestsFor("jx/getDate").size(), 1u);
    EXPECT_FALSE(page->requests().committing());

    // Once answered (a failure too), the next commit goes.
    standin().setFault("jx/getDate", Fault{0, true, false, false});
    EXPECT_TRUE(page->requests().send(ask("getDate"), Value::dictionary(), {.once = true}));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_TRUE(page->requests().send(ask("getDate"), Value::dictionary(), {.once = true}));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(standin().requestsFor("jx/getDate").size(), 3u);
}

TEST_F(PageRequestsTest, AFailureShowsThePagesFailureTextAndReachesItsHandler) {
    struct Case {
        const char* what;
        Fault fault;
        const char* text;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"dropped connection", Fault{0, true, false, false}, "服务响应失败", {"page failure getDate"}},
        {"not JSON", Fault{0, false, true, false}, "请求失败！", {"page failure getDate"}},
        {"no failure text", Fault{0, true, false, false}, "", {"page failure getDate"}},
        {"a reply", Fault{}, "服务响应失败", {"page reply getDate"}},
    };
    auto page = push("page");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToastView::me()->hidden();
        page->heard.clear();
        standin().clearFaults();
        standin().setFault("jx/getDate", c.fault);
        page->requests().send(ask("getDate"), Value::dictionary(), {.failureText = c.text});
        ASSERT_TRUE(waitForQuiet());
        const bool failed = c.heard[0].find("failure") != std::string::npos;
        EXPECT_EQ(toast(), failed ? c.text : "");
        EXPECT_EQ(page->heard, c.heard);
    }

    // Handlers of the send's own replace the page's callbacks.
    standin().setFault("jx/getDate", Fault{0, true, false, false});
    std::string told;
    page->heard.clear();
    page->requests().send(ask("getDate"), Value::dictionary(),
                          {.onFailure = [&](const ServiceError&, const std::string&) { told = "failure"; }});
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(told, "failure");
    EXPECT_TRUE(page->heard.empty());
}

}  // namespace
