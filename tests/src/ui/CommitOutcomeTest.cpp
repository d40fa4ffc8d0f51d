// A commit answered after its page was left: over every commit the table of service actions
// declares, its page is opened, the commit sent with the reply held at the stand-in, the page
// taken off its stack and let go, and the reply released. The person hears of the outcome
// over the page in front, nothing is done to the page that was left (it is freed after its
// outcome), and what the outcome changes beyond the page is applied.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "account/newLoginViewController.h"
#include "account/newSumbitViewController.h"
#include "account/forgetPasswordViewController.h"
#include "bus/BusPjViewController.h"
#include "jx/JxJlPjViewController.h"
#include "jx/TeamDetailViewController.h"
#include "jx/UpdateTeamViewController.h"
#include "net/ServiceActions.h"
#include "platform/core/CalendarClock.h"
#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/TextField.h"
#include "platform/view/Window.h"
#include "tests/src/jx/JxBookFixture.h"
#include "tickets/ComTicktViewController.h"
#include "tickets/DestQueryViewController.h"
#include "tickets/TicketText.h"
#include "tickets/TickLoginViewController.h"
#include "ui/FailureTexts.h"
#include "ui/LoadingView.h"

namespace qy::testing {
namespace {

using platform::Value;
using platform::View;
using platform::ViewController;
using standin::Fault;

// What a person could see changed on a page: every view's place, visibility and words.
void describe(const std::shared_ptr<View>& v, std::ostringstream& out, int depth) {
    // Writes one line per view, a parent before its children, with one space of indent per level.
    // A label at depth 1 might give: Label 0,10 100x20 a1 "text". The casts are tried one after
    // another and not as alternatives, so a button is described both by its title and, where it
    // applies, as a disabled control.
    const platform::Rect f = v->frame();
    out << std::string(size_t(depth), ' ') << v->className() << ' ' << f.x() << ',' << f.y() << ' ' << f.width() << 'x'
        << f.height() << (v->isHidden() ? " hidden" : "") << " a" << v->alpha();
    if (auto label = std::dynamic_pointer_cast<platform::Label>(v)) out << " \"" << label->text() << '"';
    if (auto field = std::dynamic_pointer_cast<platform::TextField>(v)) out << " [" << field->text() << ']';
    if (auto button = std::dynamic_pointer_cast<platform::Button>(v)) out << " <" << button->currentTitle() << '>';
    if (auto control = std::dynamic_pointer_cast<platform::Control>(v)) out << (control->isEnabled() ? "" : " disabled");
    out << '\n';
    for (const auto& sub : v->subviews()) describe(sub, out, depth + 1);
}
// The state is a plain text, so two moments compare with ==, and a failed comparison prints both
// trees.
std::string viewState(const std::shared_ptr<View>& v) {
    std::ostringstream out;
    describe(v, out, 0);
    return out.str();
}

// Case hands its commit function a base pointer, and this turns it back into the page's own type.
// It gives null when the page is of another type.
template <class Page>
std::shared_ptr<Page> as(const std::shared_ptr<ViewController>& page) {
    return std::dynamic_pointer_cast<Page>(page);
}

class CommitOutcomeTest : public JxBookTest {
protected:
    // The booking and team actions are installed before the base SetUp, so they are in place for
    // whatever it starts.
    void SetUp() override {
        standin::installJxBooking(standin());
        standin::installJxTeams(standin());
        JxBookTest::SetUp();
    }

    // The student of the team pages' sample data, with or without a team.
    void logInToTeams(const std::string& stage, const Value& team) {
        // Builds the login answer with the stage at state.state and the team at stuInfo.teamName,
        // the path myTeam() reads back. A null team stands for a student who has none.
        auto state = Value::dictionary();
        state.set("state", stage);
        auto stuInfo = Value::dictionary();
        stuInfo.set("stuName", "林晓");
        stuInfo.set("teamName", team);
        auto info = Value::dictionary();
        info.set("loginSuccess", "Y");
        info.set("state", state);
        info.set("stuInfo", stuInfo);
        seedSchoolLogin(info, "S2024001", standin().webServiceRoot());
    }
    // Reads the stored login at the moment of the call, so after a commit it shows whether the app
    // took over the new team.
    static Value myTeam() { return jxLoginInfo()["stuInfo"]["teamName"]; }

    // Waits for the page's own requests to end before giving it back, so the next request the test
    // sees is the commit. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    template <class Page>
    std::shared_ptr<Page> pushPage(std::shared_ptr<Page> page) {
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        EXPECT_TRUE(waitForQuiet());
        driver().advance(0.5);
        return page;
    }
    template <class Page>
    std::shared_ptr<Page> openPage(const std::string& className) {
        return pushPage(std::dynamic_pointer_cast<Page>(platform::ClassRegistry::shared().createViewController(className)));
    }
    std::shared_ptr<JxYyComViewController> slotPage(bool booking) {
        // The login comes first, for both pages. The cancel page gets the booking on day 3 at
        // 16:00, the booking page a free hour on day 1 at 08:00; the cases look for these same
        // dates and hours afterwards.
        logIn("场内训练");
        if (!booking) {
            auto b = Value::dictionary();
            b.set("id", "B903");
            b.set("teaName", "李秀英");
            b.set("preDate", day(3));
            b.set("preTime", "16:00");
            return pushPage(JxYyComViewController::cancelPageFor(b));
        }
        auto date = Value::dictionary();
        date.set("date", day(1));
        auto teacher = Value::dictionary();
        teacher.set("name", "王建国");
        teacher.set("no", "T01");
        auto time = Value::dictionary();
        time.set("time", "08:00");
        // The slot's id is put together from the date, the coach's number and the hour, and has to
        // agree with the three values given beside it.
        time.set("id", "S" + day(1) + "/T01/08:00");
        return pushPage(JxYyComViewController::create(date, teacher, time, true));
    }
    bool bookedOn(const std::string& date, const std::string& hour) {
        const Value list = standin().data("jx-booking")["students"][kStudent];
        for (const auto& b : list.items())
            if (b["preDate"].stringValue() == date && b["preTime"].stringValue() == hour) return true;
        return false;
    }
    // A failed ASSERT leaves only this function, not the test that called it. The wait for the
    // held commit then stops the case.
    void tapOn(const std::shared_ptr<View>& control) { ASSERT_TRUE(driver().tap(control)) << screen(); }
    void tapOn(const std::string& text) { ASSERT_TRUE(driver().tap(text)) << screen(); }
};

// One commit, and how its page is reached and its commit tapped.
struct Case {
    std::string what;
    std::string route;  // as the table of service actions names it
    // open returns the page ready for its commit and in front; commit does only the last tap. The
    // test sets the hold between the two, so requests made while preparing are answered normally.
    std::function<std::shared_ptr<ViewController>()> open;
    std::function<void(const std::shared_ptr<ViewController>&)> commit;
    std::string told;  // seen in front ("" where the outcome is silent)
    bool alert = false;
    std::function<void()> applied = [] {};  // beyond the page
    // This describes only what goes wrong with the reply. The test adds the hold itself, so a case
    // that leaves it empty still gets a late answer, a good one.
    Fault fault = {};                       // how the held reply comes
};

TEST_F(CommitOutcomeTest, ACommitAnsweredAfterItsPageWasLeftIsToldInFrontAndLeavesThePageAlone) {
    const auto registration = [&] {
        auto page = openPage<newLoginViewController>("newLoginViewController");
        page->phoneNumber()->setText("13900000099");
        page->yanZhengMa(nullptr);
        EXPECT_TRUE(waitForQuiet());
        driver().advance(3.0);
        page->name()->setText("xiaoqing");
        page->Ma()->setText(standin().data("validateCodes")["13900000099"].stringValue());
        page->password()->setText("Qy#new1");
        page->passwordAgain()->setText("Qy#new1");
        return page;
    };
    const auto recovery = [&] {
        auto page = openPage<forgetPasswordViewController>("forgetPasswordViewController");
        page->phoneNumber()->setText("13900000001");
        page->user()->setText("linxiao");
        return page;
    };
    const auto rating = [&] {
        logInToTeams("科目二场内训练", Value("一队"));
        auto page = openPage<JxJlPjViewController>("JxJlPjViewController");
        page->segMent()->setSelectedSegmentIndex(0);
        // The index is set from code, so selectPj is called directly in place of the event a
        // finger would send.
        page->selectPj(page->segMent());
        driver().advance(1.0);
        return page;
    };
    const auto busRating = [&] {
        auto page = openPage<BusPjViewController>("BusPjViewController");
        for (int i = 1; i <= 4; ++i) page->segment(i)->setSelectedSegmentIndex(0);
        return page;
    };
    const auto ticketForm = [&] {
        // The clock is fixed first, because the departures page is given its now() as the day to
        // show. The form is then opened for the second of the three departures found.
        platform::CalendarClock::shared().setNow(*platform::CalendarClock::fromLocal(2026, 12, 17, 8, 0));
        seedTicketLogin(Value::dictionary({{"success", "1"}, {"userId", "T10001"}}));
        auto departures = pushPage(std::make_shared<DestQueryViewController>(Value::dictionary({{"destName", "福州"}}),
                                                                             platform::CalendarClock::shared().now()));
        EXPECT_EQ(departures->ticketArrays().count(), 3u);
        auto form = pushPage(std::make_shared<ComTicktViewController>(departures->ticketArrays()[1]));
        form->textField()->setText("1");
        form->phone()->setText("13900000001");
        return form;
    };
    // the booking page's button, once its check allowed it
    const auto confirm = [&](const std::shared_ptr<ViewController>& p) {
        // The button stays disabled until the page's check has come back, and a tap before that
        // would send no commit.
        auto page = as<JxYyComViewController>(p);
        ASSERT_TRUE(waitFor([&] { return page->button1()->isEnabled(); }));
        tapOn(page->button1());
    };
    // Returns a function that taps the given text and ignores the page passed to it. The text
    // pointer is copied into it, so it stays valid after tapText has returned; the callers pass
    // literals.
    const auto tapText = [&](const char* text) { return [this, text](const std::shared_ptr<ViewController>&) { tapOn(text); }; };

    const Case cases[] = {
        {"registration", "common/register", registration, tapText("立即注册"), "注册成功", false,
         [&] {
             bool made = false;
             const Value users = standin().data("users");
             for (const auto& user : users.items()) made = made || user["userName"].stringValue() == "xiaoqing";
             EXPECT_TRUE(made);
         }},
        {"registration whose connection dropped", "common/register", registration, tapText("立即注册"), kAskFailed,
         false, [] {}, Fault{.dropConnection = true}},
        {"verification code", "common/getValidateCode",
         [&] {
             auto page = openPage<newLoginViewController>("newLoginViewController");
             page->phoneNumber()->setText("13900000098");
             return page;
         },
         tapText("获取验证码"), "请注意查收验证码", false,
         [&] { EXPECT_EQ(standin().data("validateCodes")["13900000098"].stringValue().size(), 6u); }},
        {"password recovery", "common/getPassword", recovery, tapText("确定"), "新密码已发送至您的手机，请注意查收"},
        // the recovery's failure is silent wherever the person is
        {"password recovery failed", "common/getPassword", recovery, tapText("确定"), "", false, [] {},
         Fault{.dropConnection = true}},
        {"login", "common/login",
         [&] {
             auto page = openPage<newSumbitViewController>("newSumbitViewController");
             page->name()->setText("linxiao");
             page->password()->setText("Qy#demo1");
             return page;
         },
         tapText("立即登录"), "登陆成功", false, [] { EXPECT_TRUE(isAppLoggedIn()); }},
        {"lesson booking", "jx/precontract", [&] { return slotPage(true); },
         confirm,
         "预约成功！", false, [&] { EXPECT_TRUE(bookedOn(day(1), "08:00")); }},
        {"cancellation", "jx/precontract", [&] { return slotPage(false); },
         confirm,
         "取消预约成功！", false, [&] { EXPECT_FALSE(bookedOn(day(3), "16:00")); }},
        {"coach rating", "jx/TeacherPJ", rating, [&](const auto& p) { tapOn(as<JxJlPjViewController>(p)->button()); },
         "评价成功!"},
        {"coach rating failed", "jx/TeacherPJ", rating,
         [&](const auto& p) { tapOn(as<JxJlPjViewController>(p)->button()); }, "评价教练失败!", false, [] {},
         Fault{.dropConnection = true}},
        {"team join", "jx/insertTeam",
         [&] {
             // The student starts without a team and picks the second row of the list. The page
             // returned is the one that tap opened, not the list.
             logInToTeams("场外训练满意度调查", Value());
             openPage<ViewController>("ChooseTeamViewController");
             EXPECT_TRUE(driver().tapRow(0, 1)) << screen();
             driver().advance(1.0);
             EXPECT_TRUE(waitForQuiet());
             return top();
         },
         [&](const auto& p) { tapOn(as<TeamDetailViewController>(p)->button()); }, "选择团队二队成功!", false,
         [] { EXPECT_EQ(myTeam(), Value("二队")); }},
        // a switch that went through closes its form and says nothing
        {"team switch", "jx/updateTeam",
         [&] {
             logInToTeams("科目二场内训练", Value("一队"));
             auto form = openPage<UpdateTeamViewController>("UpdateTeamViewController");
             // The new team comes first and the present one second; the check afterwards expects
             // 二队.
             form->loadWithNew(Value("二队"), Value("一队"));
             EXPECT_TRUE(waitForQuiet());
             return form;
         },
         [&](const auto& p) { tapOn(as<UpdateTeamViewController>(p)->commitButton()); }, "", false,
         [] { EXPECT_EQ(myTeam(), Value("二队")); }},
        {"bus evaluation", "bus/pingJ", busRating, tapText("提交评价"), "评价成功，感谢您的参与！"},
        // the evaluation's failure is silent wherever the person is
        {"bus evaluation failed", "bus/pingJ", busRating, tapText("提交评价"), "", false, [] {},
         Fault{.dropConnection = true}},
        {"ticket booking", "wszf/preTicket", ticketForm, tapText("提交订单"), "预约成功，请在我的票务中打开该订单并支付！",
         true,
         [&] {
             // New orders are added at the end, so the last one is the order just made, still
             // waiting to be paid.
             const Value orders = standin().data("wszf")["orders"];
             EXPECT_EQ(orders[orders.count() - 1]["status"].stringValue(), "等待支付");
         }},
        // a ticket login that went through closes its page and says nothing
        {"ticket login", "wszf/login",
         [&] {
             auto page = openPage<TickLoginViewController>("TickLoginViewController");
             page->loginCell()->user()->setText("linxiao");
             page->loginCell()->password()->setText("Qy#demo1");
             return page;
         },
         tapText("登录"), "", false, [] { EXPECT_TRUE(tickets::isTicketLoggedIn()); }},
    };

    // Every commit is here, or named with whose outcome it is when no page sends it.
    const std::map<std::string, std::string> noPageRequest = {
        {"common/statistic", "a usage event: no page, its reply only logged"},
        {"jx/jxLogin", "the school login service's (JXLogin), heard through its notifications"},
        {"wszf/paySuccess", "the order payments' (OrderPayments), told whatever became of the order page"},
    };
    // Several cases share a route, such as booking and cancellation, so the routes are gathered in
    // a set. A commit added to the table of actions fails here until it gets a case or a reason,
    // and because this is an EXPECT one run names all that are lacking.
    std::set<std::string> covered;
    for (const auto& c : cases) covered.insert(c.route);
    for (const auto& action : ServiceActions::all()) {
        if (!action.commit()) continue;
        EXPECT_TRUE(covered.count(action.route) || noPageRequest.count(action.route)) << action.route << " has no case";
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nav()->popToRootViewController(false);
        driver().advance(6.0);  // what an earlier case showed runs out
        if (driver().hasAlert()) driver().tapAlertButton("确定");
        ToastView::me()->hidden();
        standin().clearFaults();

        auto page = c.open();
        ASSERT_TRUE(page) << screen();
        ASSERT_EQ(top(), page) << screen();
        std::shared_ptr<ViewController> front;
        {
            // The page in front afterwards is the one just below the top. The copied stack also
            // holds the page under test, so it is kept in a block of its own: if it lived on, the
            // page could never be freed and the check at the end would fail.
            const auto stack = nav()->viewControllers();
            front = stack.at(stack.size() - 2);
        }
        // Opening a page may itself have shown a message, for example for the verification code in
        // the registration case.
        ToastView::me()->hidden();
        Fault held = c.fault;
        held.hold = true;
        standin().setFault(c.route, held);
        c.commit(page);
        ASSERT_TRUE(waitForHeld(c.route)) << screen();

        // Left before the answer: the page's own indicator goes with it.
        const std::shared_ptr<View> view = page->view();
        const std::string before = viewState(view);
        std::weak_ptr<ViewController> left = page;
        // The pointer is moved away so that the test itself no longer owns the page. Only a weak
        // pointer remains to tell when it is freed.
        ASSERT_TRUE(popAndFree(std::move(page)));
        EXPECT_EQ(top(), front);
        EXPECT_FALSE(busyShown());

        // The outcome arrives only now, with the page off the stack. The requests and then the
        // main loop have to finish before the checks, or a late effect would go unseen.
        standin().releaseReplies(c.route);
        ASSERT_TRUE(waitForQuiet());
        driver().runUntilIdle();

        if (c.alert) {
            ASSERT_TRUE(waitFor([&] { return driver().hasAlert(); })) << screen();
            EXPECT_NE(driver().alertMessage().find(c.told), std::string::npos) << driver().alertMessage();
        } else {
            // For the silent cases the expected text is empty, so this also checks that nothing
            // was said.
            EXPECT_EQ(toast(), c.told);
            EXPECT_FALSE(driver().hasAlert());
        }
        // For an alert only the first 12 bytes are looked for on the screen. These characters take
        // three bytes each in UTF-8, so that is four whole ones, 预约成功. A toast must also sit in
        // the key window, not in the view of the page that was left.
        if (!c.told.empty()) {
            // over the page in front, where the person is
            EXPECT_NE(screen().find(c.alert ? c.told.substr(0, 12) : c.told), std::string::npos) << screen();
            if (!c.alert) { EXPECT_EQ(ToastView::me()->window(), platform::Window::keyWindow()); }
        }
        EXPECT_EQ(top(), front) << "nothing pushed or popped for the page that was left";
        EXPECT_EQ(viewState(view), before) << "nothing done to the page that was left";
        EXPECT_TRUE(left.expired()) << "the page is let go once its outcome is told";
        EXPECT_FALSE(busyShown());
        c.applied();
    }
}

}  // namespace
}  // namespace qy::testing
