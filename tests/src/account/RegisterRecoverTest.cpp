#include <gtest/gtest.h>

#include <functional>

#include "account/forgetPasswordViewController.h"
#include "account/newLoginViewController.h"
#include "account/newSumbitViewController.h"
#include "net/WebServiceAsk.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "standin/StandinServer.h"
#include "platform/view/Keyboard.h"
#include "tests/harness/Reach.h"
#include "tests/src/account/AccountFixture.h"
#include "ui/LoadingView.h"

using namespace platform;
using namespace qy;

namespace {

// Fixture for the registration form: openRegistration() leaves the page on top, or returns null if
// another page is there, and remembers the login page beneath it, which a finished registration
// must come back to.
class RegisterTest : public qy::testing::AccountTest {
protected:
    // Reached as a person does: the login page, then its register button.
    std::shared_ptr<newLoginViewController> openRegistration() {
        login = open<newSumbitViewController>("newSumbitViewController");
        if (!login || !driver().tap("注册新用户")) return nullptr;
        driver().advance(1.0);
        return std::dynamic_pointer_cast<newLoginViewController>(top());
    }

    // Writes all six fields, the one password into both password fields. The display name is the
    // same each time, so that a test can look for it in the request.
    void fill(const std::shared_ptr<newLoginViewController>& page, const std::string& name, const std::string& phone,
              const std::string& code, const std::string& password) {
        // Only the first entry names std::pair: the list's element type is deduced from it, and
        // the braces after it are converted to that type.
        for (auto& [field, text] : {std::pair{page->name(), name}, {page->displayName(), std::string("小晴")},
                                    {page->phoneNumber(), phone}, {page->Ma(), code}, {page->password(), password},
                                    {page->passwordAgain(), password}}) {
            // A test may fill the same page again, so the former text has to go first; an empty
            // argument then leaves the field blank.
            field->setText("");
            if (!text.empty()) { EXPECT_TRUE(driver().typeText(field, text)) << screen(); }
        }
        page->view()->endEditing(true);
    }

    // True as soon as any toast is up, even one from an earlier step, so let that one go with
    // settle() before waiting for the next.
    bool waitForToast() {
        return waitFor([] { return !toast().empty(); });
    }

    std::shared_ptr<newSumbitViewController> login;
};

// Asks for a code, reads it from the server's data, registers with it and logs in with the new
// account. Each stage needs what the one before it left.
TEST_F(RegisterTest, CodeThenRegistrationClosesThePageAndTheNewAccountLogsIn) {
    auto page = openRegistration();
    ASSERT_TRUE(page) << screen();
    EXPECT_EQ(page->title(), "注册");
    // The back item shown on a pushed page belongs to the page beneath it, so it is looked up on
    // the login page.
    EXPECT_EQ(login->navigationItem()->backBarButtonItem()->image()->name, "back.png");
    // the form sits in a scroll view, as tall as the form
    EXPECT_EQ(page->scroll()->frame(), page->view()->bounds());
    EXPECT_EQ(page->theView()->superview(), page->scroll());
    EXPECT_EQ(page->scroll()->contentSize().height, page->theView()->frame().height());

    fill(page, "xiaoqing", "13900000099", "", "Qy#new1");
    ASSERT_TRUE(driver().tap("获取验证码"));
    EXPECT_TRUE(busyShown());
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "请注意查收验证码");
    const std::string code = standin().data("validateCodes")["13900000099"].stringValue();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(standin().requestsFor("common/getValidateCode").back().field("telNo"), "13900000099");
    // Without this the next waitForToast() could return at once on the toast of the code request.
    settle();

    fill(page, "xiaoqing", "13900000099", code, "Qy#new1");
    ASSERT_TRUE(driver().tap("立即注册"));
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "注册成功");
    driver().advance(1.0);
    EXPECT_EQ(top(), login);

    auto sent = standin().requestsFor("common/register").back();
    // The double slash is what the app sends here; the recovery request is checked for a single
    // one.
    EXPECT_EQ(sent.target, "/KovaltWebService//common/register");
    EXPECT_EQ(sent.field("userName"), "xiaoqing");
    EXPECT_EQ(sent.field("password"), "Qy#new1");
    EXPECT_EQ(sent.field("phoneNo"), "13900000099");
    EXPECT_EQ(sent.field("validateCode"), code);
    // The form asks for the display name but the request leaves it out: neither its key nor, in
    // the loop, its text under another key.
    EXPECT_FALSE(sent.has("displayName"));
    for (const auto& [name, value] : sent.form) EXPECT_NE(value, "小晴") << name;

    // the new account logs in
    settle();
    login->name()->setText("xiaoqing");
    login->password()->setText("Qy#new1");
    ASSERT_TRUE(driver().tap("立即登录"));
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "登陆成功");
    EXPECT_EQ(appLoginFlag(), Value("1"));
}

// Runs three failed registrations on one open page: two refusals by the server and one dropped
// connection. Each must leave the page on top and the busy indicator gone.
TEST_F(RegisterTest, RefusalShowsTheServersMessageAndFailureSaysSo) {
    auto page = openRegistration();
    ASSERT_TRUE(page);
    // issued: the code the stand-in sent to the phone, so only the name can be refused
    struct Case { const char* what; std::string name, code, issued; bool drop; std::string shown, shownAfter2s; bool stays; };
    // The first case sends 000000 against an issued 123456; in the second the code matches, but
    // the server already has a user linxiao.
    const Case cases[] = {
        {"wrong code", "someone", "000000", "123456", false, "验证码错误", "", true},
        {"taken name", "linxiao", "123456", "123456", false, "用户名已存在", "", true},
        {"no connection", "someone", "123456", "123456", true, "请求失败！", "请求失败！", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin().clearFaults();
        standin().updateData("validateCodes", [&](Value& codes) {
            // Starts from an empty dictionary, so the one code the server knows is the one this
            // case issues.
            codes = Value::dictionary();
            codes.set("13900000098", c.issued);
        });
        if (c.drop) {
            standin::Fault f;
            f.dropConnection = true;
            standin().setFault("common/register", f);
        }
        fill(page, c.name, "13900000098", c.code, "pw");
        ASSERT_TRUE(driver().tap("立即注册"));
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(toast(), c.shown);
        // Lies between the two durations: at 2.05 seconds a refusal's toast has gone, while a
        // failure's still has most of a second left.
        driver().advance(2.05);
        EXPECT_EQ(toast(), c.shownAfter2s);  // 2 seconds for the server's word, 3 for a failure
        EXPECT_EQ(top(), page);
        EXPECT_FALSE(busyShown());
        settle();
    }
}

TEST_F(RegisterTest, AServerErrorOrARefusedCodeIsToldAndThePageStays) {
    struct Restore {
        // A failed ASSERT returns from the test at once, so a destructor puts the common module
        // back; it runs on that way out too.
        ~Restore() { qy::standin::installCommon(qy::testing::AppTest::standin()); }
    } restore;
    auto page = openRegistration();
    ASSERT_TRUE(page);
    struct Case { const char* what; const char* action; const char* button; std::string phone; std::string shown; };
    const Case cases[] = {
        // the stand-in refuses a code request without a phone number
        {"refused code", "getValidateCode", "获取验证码", "", "请输入手机号"},
        {"server error on code", "getValidateCode", "获取验证码", "13900000097", "服务器忙"},
        {"server error on register", "register", "立即注册", "13900000097", "服务器忙"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the failing action an earlier case put in, so that only the one named here is
        // replaced.
        qy::standin::installCommon(standin());
        // The expected text picks the set-up: cases that expect it get an action that fails each
        // time, while the first case meets the module's own check.
        if (std::string(c.shown) == "服务器忙") {
            standin().addReplyAction("common", c.action, [](const qy::standin::Request&) {
                return qy::standin::Reply::failure("服务器忙", "500");
            });
        }
        fill(page, "someone", c.phone, "123456", "pw");
        ASSERT_TRUE(driver().tap(c.button));
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(toast(), c.shown);
        driver().advance(1.0);
        EXPECT_EQ(top(), page);
        EXPECT_FALSE(busyShown());
        settle();
    }
}

// The reply holds a message but no "success", and the page still reports a registration and
// closes: a missing key isn't read as a refusal.
TEST_F(RegisterTest, AReplyWithoutSuccessCountsAsRegistered) {
    // Answers with a bare result for this test only; the common module comes back after it.
    struct Restore {
        ~Restore() { qy::standin::installCommon(qy::testing::AppTest::standin()); }
    } restore;
    standin().addAction("common", "register", [](const qy::standin::Request&) {
        return Value::dictionary({{"message", "ok"}});
    });
    auto page = openRegistration();
    ASSERT_TRUE(page);
    ASSERT_TRUE(driver().tap("立即注册"));  // no input checks: an empty form goes out
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "注册成功");
    driver().advance(1.0);
    EXPECT_EQ(top(), login);
    EXPECT_EQ(standin().requestsFor("common/register").back().field("userName"), "");
}

// Here "success" is "1" but the reply has no "status" around it, so the page shows the same text
// as for a dropped connection and stays open.
TEST_F(RegisterTest, AReplyWithoutTheServicesEnvelopeIsNotARegistration) {
    struct Restore {
        ~Restore() { qy::standin::installCommon(qy::testing::AppTest::standin()); }
    } restore;
    // a result that would count as registered, without its "status"
    standin().addReplyAction("common", "register", [](const qy::standin::Request&) {
        return qy::standin::Reply::json(Value::dictionary({{"result", Value::dictionary({{"success", "1"}})}}));
    });
    auto page = openRegistration();
    ASSERT_TRUE(page);
    fill(page, "someone", "13900000097", "123456", "pw");
    ASSERT_TRUE(driver().tap("立即注册"));
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "请求失败！");
    driver().advance(1.0);
    EXPECT_EQ(top(), page);
}

// Return hands the focus from field to field; on the last one it compares the passwords. Different
// ones bring a message and keep the focus there, equal ones put the keyboard away.
TEST_F(RegisterTest, ReturnStepsThroughTheFormAndTheLastFieldComparesThePasswords) {
    auto page = openRegistration();
    ASSERT_TRUE(page);
    const std::shared_ptr<TextField> chain[] = {page->name(), page->displayName(), page->phoneNumber(),
                                                page->Ma(), page->password(), page->passwordAgain()};
    ASSERT_TRUE(driver().typeText(chain[0], "a"));
    // Stops one short of the end: with six fields i runs from 0 to 4, and the last round finds
    // chain[5] focused.
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        ASSERT_TRUE(driver().pressReturn(chain[i]));
        EXPECT_TRUE(chain[i + 1]->isFirstResponder()) << i;
    }
    // Setting the texts leaves the focus where the loop brought it, in the second password field.
    page->password()->setText("one");
    page->passwordAgain()->setText("two");
    ASSERT_TRUE(driver().pressReturn(page->passwordAgain()));
    EXPECT_EQ(toast(), "密码不匹配");
    EXPECT_TRUE(page->passwordAgain()->isFirstResponder());
    settle();

    page->passwordAgain()->setText("one");
    ASSERT_TRUE(driver().pressReturn(page->passwordAgain()));
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(View::currentFirstResponder());
}

// Checks the form's scrolling at two screen heights. With the keyboard up, return must bring each
// field into view, and drags must reach the register button and the first field; with it down, the
// same drags must still reach both.
TEST_F(RegisterTest, TheFieldBeingEditedAndTheButtonBesideItStandAboveTheKeyboardOnBothScreens) {
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        qy::testing::useScreenHeight(driver(), height);
        auto page = openRegistration();
        ASSERT_TRUE(page) << screen();
        auto codeButton = driver().findText("获取验证码");
        auto registerButton = driver().findText("立即注册");
        ASSERT_TRUE(codeButton && registerButton);
        // Asks for two things: the view is seen whole, and its lower edge in window coordinates is
        // no deeper than the keyboard's top. The half point allows for rounding.
        auto aboveKeyboard = [&](const std::shared_ptr<View>& v) {
            return qy::testing::seenWhole(driver(), *v, v->bounds()) &&
                   v->convertRectToView(v->bounds(), nullptr).maxY() <= Keyboard::top() + 0.5;
        };
        // a person taps the first field and goes on with the return key
        const std::shared_ptr<TextField> chain[] = {page->name(), page->displayName(), page->phoneNumber(),
                                                    page->Ma(), page->password(), page->passwordAgain()};
        ASSERT_TRUE(driver().tap(chain[0]));
        for (size_t i = 0; i < std::size(chain); ++i) {
            SCOPED_TRACE(chain[i]->placeholder());
            driver().advance(0.5);
            ASSERT_TRUE(chain[i]->isFirstResponder());
            EXPECT_TRUE(aboveKeyboard(chain[i])) << screen();
            if (chain[i] == page->Ma()) { EXPECT_TRUE(aboveKeyboard(codeButton)) << screen(); }
            if (i + 1 < std::size(chain)) { ASSERT_TRUE(driver().pressReturn(chain[i])); }
        }
        // drags with the keyboard up bring the register button above it, and no further; the
        // first field comes back down
        ASSERT_TRUE(driver().pan(page->scroll(), Point{0, -400}));
        driver().advance(0.5);
        EXPECT_TRUE(aboveKeyboard(registerButton)) << screen();
        // Limits the gap as well: with the keyboard's top at 264, the button's lower edge must lie
        // at 243.5 or deeper, so the form can't be dragged on into empty space.
        EXPECT_LE(Keyboard::top() - registerButton->convertRectToView(registerButton->bounds(), nullptr).maxY(), 20.5);
        ASSERT_TRUE(driver().pan(page->scroll(), Point{0, 400}));
        driver().advance(0.5);
        EXPECT_TRUE(aboveKeyboard(chain[0])) << screen();
        // the keyboard gone, the whole form is seen or comes into view, and the button can be tapped
        ASSERT_TRUE(driver().pressReturn(page->passwordAgain()));
        driver().advance(0.5);
        // Neither password was typed in this round, so the two are equal and the return key just
        // put the keyboard away.
        EXPECT_FALSE(Keyboard::frame());
        ASSERT_TRUE(driver().pan(page->scroll(), Point{0, -400}));
        driver().advance(0.5);
        EXPECT_TRUE(aboveKeyboard(registerButton)) << screen();
        ASSERT_TRUE(driver().pan(page->scroll(), Point{0, 400}));
        driver().advance(0.5);
        EXPECT_TRUE(aboveKeyboard(chain[0])) << screen();
        ASSERT_TRUE(driver().goBack());
        driver().advance(1.0);
        // Going back left the login page on the stack; it goes too, so the next height starts from
        // the root.
        nav()->popToRootViewController(false);
        driver().advance(0.5);
    }
}

// Fixture for the recovery page, reached through the login page's own button. Its fill() sets the
// texts directly instead of typing them.
class RecoverTest : public qy::testing::AccountTest {
protected:
    std::shared_ptr<forgetPasswordViewController> openRecovery() {
        auto login = open<newSumbitViewController>("newSumbitViewController");
        if (!login || !driver().tap("忘记密码？")) return nullptr;
        driver().advance(1.0);
        return std::dynamic_pointer_cast<forgetPasswordViewController>(top());
    }
    void fill(const std::shared_ptr<forgetPasswordViewController>& page, const std::string& phone, const std::string& user) {
        page->phoneNumber()->setText(phone);
        page->user()->setText(user);
    }
};

// Tries two inputs that the page turns away by itself and two that go to the server, on one open
// page. Whatever the answer, even a success, the page stays on top.
TEST_F(RecoverTest, ChecksTheInputThenShowsTheOperatorsAnswerAndStays) {
    auto page = openRecovery();
    ASSERT_TRUE(page) << screen();
    EXPECT_EQ(page->title(), "找回密码");

    struct Case { std::string phone, user, shown; bool sent; };
    const Case cases[] = {
        {"", "linxiao", "请输入手机号", false},
        {"13900000001", "", "请输入用户名", false},
        {"13900000002", "linxiao", "用户名与手机号不匹配", true},
        {"13900000001", "linxiao", "新密码已发送至您的手机，请注意查收", true},
    };
    // Running total over the cases, as the server's count isn't cleared between them: the third
    // case waits for request 1, the fourth for request 2.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        fill(page, c.phone, c.user);
        ASSERT_TRUE(driver().tap("确定"));
        if (c.sent) {
            EXPECT_TRUE(busyShown());
            ASSERT_TRUE(waitForRequests("common/getPassword", ++sent));
            ASSERT_TRUE(waitFor([] { return !toast().empty(); }));
        }
        EXPECT_EQ(toast(), c.shown);
        driver().advance(2.9);
        EXPECT_EQ(toast(), c.shown);  // 3 seconds
        EXPECT_EQ(top(), page);
        settle();
    }
    auto r = standin().requestsFor("common/getPassword").back();
    // right after the root, with a single slash
    EXPECT_EQ(r.target, "/KovaltWebService/common/getPassword");
    EXPECT_EQ(r.field("telNo"), "13900000001");
    EXPECT_EQ(r.field("userName"), "linxiao");
}

// Words of success without a "status" around them are not shown; the page just ends its busy
// state. The registration page differs here, as it shows a failure text for such a reply.
TEST_F(RecoverTest, AReplyWithoutTheServicesEnvelopeSaysNothingWasSent) {
    struct Restore {
        ~Restore() { qy::standin::installCommon(qy::testing::AppTest::standin()); }
    } restore;
    // the words of a recovery that worked, without its "status"
    standin().addReplyAction("common", "getPassword", [](const qy::standin::Request&) {
        auto result = Value::dictionary({{"message", "新密码已发送至您的手机，请注意查收"}});
        return qy::standin::Reply::json(Value::dictionary({{"result", result}}));
    });
    auto page = openRecovery();
    ASSERT_TRUE(page);
    fill(page, "13900000001", "linxiao");
    ASSERT_TRUE(driver().tap("确定"));
    ASSERT_TRUE(waitForRequests("common/getPassword", 1));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(top(), page);
}

// A dropped connection brings no message on this page: the keyboard goes down at the tap, the
// indicator fades and the page stays.
TEST_F(RecoverTest, AFailedRequestOnlyTakesTheIndicatorAway) {
    auto page = openRecovery();
    ASSERT_TRUE(page);
    standin::Fault f;
    f.dropConnection = true;
    standin().setFault("getPassword", f);
    fill(page, "13900000001", "linxiao");
    // Gives the field the focus; without it the keyboard check after the tap would prove nothing.
    ASSERT_TRUE(driver().typeText(page->user(), "x"));
    ASSERT_TRUE(driver().tap("确定"));
    EXPECT_FALSE(page->user()->isFirstResponder());  // the keyboard went down
    ASSERT_TRUE(waitForRequests("getPassword", 1));
    // An alpha under 1 marks the start of the fade; the second that follows lets it finish.
    ASSERT_TRUE(waitFor([] { return LoadingView::shareInstance()->alpha() < 1.0; }, 5.0));
    driver().advance(1.0);
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(top(), page);
}

class AccountCommitTest : public qy::testing::AccountTest {};

// For each of four buttons the first request is held at the server while the action is called
// twice more, and one request in all may arrive. The last part makes sure the page doesn't stay
// locked: once answered, it must send again.
TEST_F(AccountCommitTest, ASecondTapWhileTheRequestIsOutSendsNothing) {
    // The busy indicator stands over the page while a request is out, so the taps that come
    // through it (during its fade, or a quick double tap) are made on the action itself.
    using Tap = std::function<void(const std::shared_ptr<ViewController>&)>;
    // The function takes the page as a base pointer and casts it, so that one table serves three
    // page classes.
    struct Case {
        const char* page;  // reached from the login page by this button ("" for the login page)
        const char* button;
        const char* action;
        Tap again;
    };
    const Case cases[] = {
        {"注册新用户", "获取验证码", "common/getValidateCode",
         [](const auto& p) { std::dynamic_pointer_cast<newLoginViewController>(p)->yanZhengMa(nullptr); }},
        {"注册新用户", "立即注册", "common/register",
         [](const auto& p) { std::dynamic_pointer_cast<newLoginViewController>(p)->sumbit(nullptr); }},
        {"忘记密码？", "确定", "common/getPassword",
         [](const auto& p) { std::dynamic_pointer_cast<forgetPasswordViewController>(p)->queDingMiMa(nullptr); }},
        {"", "立即登录", "common/login",
         [](const auto& p) { std::dynamic_pointer_cast<newSumbitViewController>(p)->dengLu(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto login = open<newSumbitViewController>("newSumbitViewController");
        ASSERT_TRUE(login);
        login->name()->setText("linxiao");
        login->password()->setText("pw");
        if (*c.page) {
            ASSERT_TRUE(driver().tap(c.page));
            driver().advance(1.0);
        }
        auto page = top();
        // The recovery page turns blank fields away without a request, so they are filled here;
        // the registration form goes out even when empty.
        if (auto recovery = std::dynamic_pointer_cast<forgetPasswordViewController>(page)) {
            recovery->phoneNumber()->setText("13900000001");
            recovery->user()->setText("linxiao");
        }
        standin().holdReplies(c.action);
        ASSERT_TRUE(driver().tap(c.button));
        ASSERT_TRUE(waitForHeld(c.action, 1));
        c.again(page);
        c.again(page);
        standin().releaseReplies();
        ASSERT_TRUE(waitForQuiet());
        EXPECT_EQ(standin().requestsFor(c.action).size(), 1u);

        // Once answered, the next tap is a new request.
        if (top() == page) {
            c.again(page);
            ASSERT_TRUE(waitForQuiet());
            EXPECT_EQ(standin().requestsFor(c.action).size(), 2u);
        }
        settle();
        nav()->popToRootViewController(false);
        driver().advance(1.0);
        // Each case expects totals of 1 and 2, so the count has to start from zero.
        standin().clearRequests();
        resetLoginState();
    }
}

}  // namespace
