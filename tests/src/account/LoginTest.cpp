#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "account/LoginState.h"
#include "account/RememberedLogin.h"
#include "account/newSumbitViewController.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/UserDefaults.h"
#include "standin/StandinServer.h"
#include "tests/src/account/AccountFixture.h"

using namespace platform;
using namespace qy;

namespace {

class LoginTest : public qy::testing::AccountTest {
protected:
    std::shared_ptr<newSumbitViewController> openLogin() {
        return open<newSumbitViewController>("newSumbitViewController");
    }

    // Types the credentials, sets the switch as asked (tapping it as a person would) and
    // taps the login button.
    void logIn(const std::shared_ptr<newSumbitViewController>& page, const std::string& name,
               const std::string& password, bool remember) {
        page->name()->setText("");
        page->password()->setText("");
        if (!name.empty()) { ASSERT_TRUE(driver().typeText(page->name(), name)); }
        if (!password.empty()) { ASSERT_TRUE(driver().typeText(page->password(), password)); }
        page->view()->endEditing(true);
        driver().advance(0.5);
        if (page->rember()->isOn() != remember) { ASSERT_TRUE(driver().tap(page->rember())); }
        EXPECT_EQ(page->choose(), remember);
        ASSERT_TRUE(driver().tap("立即登录")) << screen();
    }

    // Logs in (remembering as asked) from a page the test does not keep, the reply held at the
    // stand-in (only for a request with these fields, when given), and leaves the page: it is
    // freed before the reply.
    void logInAndFreeThePage(const std::string& name, const std::string& password, standin::Fields onlyWhen = {},
                             bool remember = false) {
        auto page = openLogin();
        ASSERT_TRUE(page);
        standin().holdReplies("common/login", std::move(onlyWhen));
        logIn(page, name, password, remember);
        ASSERT_TRUE(waitForHeld("common/login"));
        ASSERT_TRUE(popAndFree(std::move(page)));
    }

    bool waitForLoginReply(size_t sent) {
        // every reply ends in a toast; the clock stands still meanwhile, so it is still up
        return waitForRequests("common/login", sent) && waitFor([] { return !toast().empty(); });
    }

    // Every place a password must never be in clear: the defaults file, the credential files,
    // the log and the screen dump.
    void expectNowhereInClear(const std::string& password) {
        EXPECT_TRUE(SaveQueue::shared().flush());  // what is saved is on disk to be looked at
        for (const auto& path : {UserDefaults::standard().path(), CredentialStore::storePath(), CredentialStore::keyPath()}) {
            auto text = FileIO::readText(path);
            if (text) { EXPECT_EQ(text->find(password), std::string::npos) << path; }
        }
        EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation().toJson().find(password), std::string::npos);
        EXPECT_EQ(screen().find(password), std::string::npos) << screen();
    }
};

TEST_F(LoginTest, FirstVisitIsEmptyAndInputIsCheckedBeforeAnythingIsSent) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "登录");
    EXPECT_EQ(page->name()->text(), "");
    EXPECT_EQ(page->password()->text(), "");
    EXPECT_FALSE(page->rember()->isOn());
    EXPECT_FALSE(page->choose());
    EXPECT_TRUE(page->password()->isSecureTextEntry());

    struct Case { std::string name, password, shown; };
    const Case cases[] = {
        {"", "", "请输入用户名"},
        {"", "Qy#demo1", "请输入用户名"},
        {"linxiao", "", "请输入密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.password);
        logIn(page, c.name, c.password, false);
        EXPECT_EQ(toast(), c.shown);
        driver().advance(1.9);
        EXPECT_EQ(toast(), c.shown);
        driver().advance(0.2);
        EXPECT_EQ(toast(), "");  // gone after 2 seconds
        EXPECT_FALSE(busyShown());
    }
    driver().runUntilIdle();
    EXPECT_TRUE(standin().requestsFor("common/login").empty());
    EXPECT_EQ(top(), page);
}

TEST_F(LoginTest, RefusedOrFailedLoginShowsWhyAndChangesNothing) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    seedSchoolLogin(Value(), Value(), Value("http://school.example/ws/"));

    // wrong password: the server's message; a dead connection or a reply that is not JSON: "请求失败！"
    struct Case { const char* what; standin::Fault fault; bool faulty; std::string shown; };
    standin::Fault drop;
    drop.dropConnection = true;
    standin::Fault html;
    html.notJson = true;
    const Case cases[] = {
        {"wrong password", {}, false, "用户名或密码错误"},
        {"dropped", drop, true, "请求失败！"},
        {"not JSON", html, true, "请求失败！"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin().clearFaults();
        if (c.faulty) standin().setFault("common/login", c.fault);
        logIn(page, "linxiao", "wrong-password", true);
        EXPECT_TRUE(busyShown());
        ASSERT_TRUE(waitForLoginReply(++sent));
        EXPECT_EQ(toast(), c.shown);
        driver().advance(2.9);
        EXPECT_EQ(toast(), c.shown);  // 3 seconds
        EXPECT_FALSE(busyShown());
        EXPECT_EQ(top(), page);
        EXPECT_EQ(appLoginFlag(), Value("0"));
        EXPECT_FALSE(ticketLoginInfo());
        EXPECT_FALSE(jxLoginInfo());
        EXPECT_EQ(jxServiceUrl(), Value("http://school.example/ws/"));
        EXPECT_FALSE(RememberedLogin::isRemembered());
        settle();
    }
    auto form = standin().requestsFor("common/login").front();
    EXPECT_EQ(form.method, "POST");
    EXPECT_EQ(form.field("userName"), "linxiao");
    EXPECT_EQ(form.field("password"), "wrong-password");
    EXPECT_TRUE(standin().requestsFor("common/statistic").empty() ||
                standin().requestsFor("common/statistic").back().field("item") != "用户登录");
}

// The client gives up after its time-out: the page hears of it like any failure. (The held
// request is dropped at the end, so the stand-in logs nobody in behind the next test's back.)
TEST_F(LoginTest, AReplyLaterThanTheTimeOutHidesTheIndicatorAndSaysSo) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    limitTimeouts();
    standin().setFault("common/login", standin::Fault{.dropConnection = true, .hold = true});
    logIn(page, "linxiao", "Qy#demo1", false);
    EXPECT_TRUE(busyShown());
    ASSERT_TRUE(waitFor([] { return !toast().empty(); }));
    EXPECT_EQ(toast(), "请求失败！");
    driver().advance(0.5);  // the indicator fades out
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(top(), page);
    EXPECT_EQ(appLoginFlag(), Value("0"));
    standin().clearFaults();
}

TEST_F(LoginTest, RightLoginFillsTheStateRemembersWithTheSwitchAndCloses) {
    Log::setEnabled(true);
    Log::startCapture();
    auto page = openLogin();
    ASSERT_TRUE(page);
    logIn(page, "linxiao", "Qy#demo1", true);
    ASSERT_TRUE(waitForLoginReply(1));
    EXPECT_EQ(toast(), "登陆成功");
    driver().advance(1.0);
    EXPECT_NE(top(), page);  // popped

    EXPECT_EQ(appLoginFlag(), Value("1"));
    EXPECT_TRUE(isAppLoggedIn());
    EXPECT_EQ(ticketLoginInfo()["success"], Value("1"));
    EXPECT_EQ(ticketUserId(), Value("T10001"));
    EXPECT_EQ(jxLoginInfo()["loginSuccess"], Value("Y"));
    EXPECT_EQ(jxLoginInfo()["stuInfo"]["stuName"], Value("林晓"));
    EXPECT_EQ(jxServiceUrl(), Value(standin().baseUrl() + "/jxws/qingyu"));
    EXPECT_EQ(jxStudentId(), Value("S2024001"));

    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : standin().requestsFor("common/statistic"))
            if (r.field("item") == "用户登录") return r.field("itemValue") == "linxiao";
        return false;
    }));

    ASSERT_TRUE(waitForQuiet());  // the choice is set once the password is stored
    EXPECT_TRUE(UserDefaults::standard().boolForKey("yes"));
    EXPECT_EQ(UserDefaults::standard().stringForKey("name"), "linxiao");
    EXPECT_EQ(CredentialStore::read(RememberedLogin::kStoreService, RememberedLogin::kStoreAccount), "Qy#demo1");

    // the next visit shows both and the switch on
    settle();
    auto again = openLogin();
    EXPECT_EQ(again->name()->text(), "linxiao");
    EXPECT_EQ(again->password()->text(), "Qy#demo1");
    EXPECT_TRUE(again->rember()->isOn());
    EXPECT_TRUE(again->choose());
    expectNowhereInClear("Qy#demo1");

    // switch off at the next successful login: both forgotten
    logIn(again, "chenmo", "Qy#demo2", false);
    ASSERT_TRUE(waitForLoginReply(2));
    ASSERT_TRUE(waitForQuiet());
    driver().advance(1.0);
    EXPECT_FALSE(UserDefaults::standard().boolForKey("yes"));
    EXPECT_EQ(UserDefaults::standard().stringForKey("name"), "");
    EXPECT_EQ(RememberedLogin::password(), "");
    EXPECT_EQ(ticketUserId(), Value("T10002"));
    EXPECT_FALSE(jxLoginInfo());
    EXPECT_FALSE(jxStudentId());
    EXPECT_EQ(jxServiceUrl(), Value(standin().baseUrl() + "/jxws/qingyu"));  // kept

    settle();
    auto third = openLogin();
    EXPECT_EQ(third->name()->text(), "");
    EXPECT_EQ(third->password()->text(), "");
    EXPECT_FALSE(third->rember()->isOn());

    std::string log = Log::takeCapture();
    Log::stopCapture();
    Log::clearEnabled();
    EXPECT_EQ(log.find("Qy#demo1"), std::string::npos);
    EXPECT_EQ(log.find("Qy#demo2"), std::string::npos);
    // nor the session cookies the stand-in set
    const auto sessions = standin().data("sessions").keys();
    EXPECT_EQ(sessions.size(), 2u);
    for (const auto& session : sessions) EXPECT_EQ(log.find(session), std::string::npos) << session;
}

// With the switch off the remembered password goes even when the disk is full: alone, with
// its file; beside another secret, into the room the store keeps for this. Only without that
// room is it kept, and then the person is told; so too when the choice itself (the
// preferences) cannot be written: the password is put back, so the two still agree, and the
// refused choice is not written behind the person's back later.
TEST_F(LoginTest, WithTheSwitchOffOnAFullDiskThePasswordGoesOrThePersonIsTold) {
    const std::string schoolService = "qingyu.driving-school", schoolAccount = "remembered-password";
    struct Case {
        const char* name;
        bool schoolPasswordToo;
        bool roomKept;
        bool preferencesOnly;  // the disk refuses the preferences alone
        bool removed, told;
    } cases[] = {{"the only secret", false, true, false, true, false},
                 {"beside the school's", true, true, false, true, false},
                 {"beside the school's, the room long used up", true, false, false, false, true},
                 {"the preferences cannot be written", false, true, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CredentialStore::write(RememberedLogin::kStoreService, RememberedLogin::kStoreAccount, "Qy#demo1"));
        if (c.schoolPasswordToo) { ASSERT_TRUE(CredentialStore::write(schoolService, schoolAccount, "Jx#demo1")); }
        if (!c.roomKept) { ASSERT_TRUE(FileIO::remove(CredentialStore::reservePath())); }
        UserDefaults::standard().setBool("yes", true);
        UserDefaults::standard().setString("name", "linxiao");
        ASSERT_TRUE(SaveQueue::shared().flush());
        auto page = openLogin();
        ASSERT_EQ(page->password()->text(), "Qy#demo1");
        // a full disk: nothing new takes any bytes, until room the app kept is given up
        const bool reserved = FileIO::exists(CredentialStore::reservePath());
        const std::string prefs = UserDefaults::standard().path();
        const bool preferencesOnly = c.preferencesOnly;
        FileIO::setFailureHook([reserved, prefs, preferencesOnly](FileIO::Step step, const std::string& path) {
            if (step != FileIO::Step::Write && step != FileIO::Step::Sync) return false;
            if (preferencesOnly) return path == prefs;
            return !(reserved && !FileIO::exists(CredentialStore::reservePath()));
        });
        const size_t sent = standin().requestsFor("common/login").size();
        logIn(page, "linxiao", "Qy#demo1", false);
        ASSERT_TRUE(waitForLoginReply(sent + 1));
        ASSERT_TRUE(waitForQuiet());
        FileIO::setFailureHook(nullptr);
        EXPECT_EQ(toast(), c.told ? "未能清除记住的账号密码，下次登录可能仍会自动填入" : "登陆成功");
        // what the next start finds
        EXPECT_EQ(CredentialStore::read(RememberedLogin::kStoreService, RememberedLogin::kStoreAccount).has_value(), !c.removed);
        if (c.schoolPasswordToo) { EXPECT_EQ(CredentialStore::read(schoolService, schoolAccount), "Jx#demo1"); }
        EXPECT_EQ(FileIO::exists(CredentialStore::storePath()), c.schoolPasswordToo || !c.removed);
        EXPECT_TRUE(SaveQueue::shared().flush());
        // the choice on disk and in the app agree with the password kept or gone
        EXPECT_EQ(PropertyList::readDictionary(prefs)["yes"].boolValue(), !c.removed);
        EXPECT_EQ(RememberedLogin::isRemembered(), !c.removed);
        ToastView::me()->hidden();
        CredentialStore::remove(schoolService, schoolAccount);
        CredentialStore::remove(RememberedLogin::kStoreService, RememberedLogin::kStoreAccount);
        nav()->popToRootViewController(false);
        driver().advance(1.0);
    }
}

TEST_F(LoginTest, LoginStateFollowsWhatTheReplyCarries) {
    // Accounts held in memory by the stand-in, one for each shape of reply.
    auto user = [](const std::string& name, Value extra) {
        auto u = Value::dictionary();
        u.set("userName", name);
        u.set("password", "pw-" + name);
        for (const auto& [k, v] : extra.entries()) u.set(k, v);
        return u;
    };
    auto dict = [](Value::Entries e) { return Value::dictionary(std::move(e)); };
    auto users = Value::array({
        user("plain", Value::dictionary()),
        user("ticketNo", dict({{"wszfLogin", dict({{"success", "0"}, {"userId", "T9"}})}})),
        user("schoolOnly", dict({{"jxLogin", dict({{"loginSuccess", "Y"}, {"jxWsUrl", "http://school.example/ws/"}})}})),
        user("schoolNo", dict({{"jxLogin", dict({{"loginSuccess", "N"}, {"jxWsUrl", "http://other.example/"}})},
                               {"userinfo", dict({{"str3", "S9"}})}})),
    });
    standin().setData("users", users);

    struct Case { std::string name; bool ticket; bool school; Value studentId; Value serviceUrl; };
    const Value before("http://before.example/ws/");
    const Case cases[] = {
        {"plain", false, false, Value(), before},
        {"ticketNo", false, false, Value(), before},
        {"schoolOnly", false, true, Value(), Value("http://school.example/ws/")},
        {"schoolNo", false, false, Value(), before},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // the state of an earlier login, to see what is cleared and what is kept
        logoutLoginState();
        seedTicketLogin(dict({{"success", "1"}, {"userId", "old"}}));
        seedSchoolLogin(dict({{"loginSuccess", "Y"}}), Value("old"), before);

        auto page = openLogin();
        logIn(page, c.name, "pw-" + c.name, false);
        ASSERT_TRUE(waitForLoginReply(++sent));
        EXPECT_EQ(appLoginFlag(), Value("1"));
        EXPECT_EQ(bool(ticketLoginInfo()), c.ticket);
        EXPECT_FALSE(ticketUserId());
        EXPECT_EQ(bool(jxLoginInfo()), c.school);
        EXPECT_EQ(jxStudentId(), c.studentId);
        EXPECT_EQ(jxServiceUrl(), c.serviceUrl);
        settle();
    }

    // the home screen's logout keeps only the school's address
    logoutLoginState();
    EXPECT_EQ(appLoginFlag(), Value("0"));
    EXPECT_FALSE(isAppLoggedIn());
    EXPECT_FALSE(jxLoginInfo());
    EXPECT_EQ(jxServiceUrl(), before);
}

// Nothing here keeps the login page: the app alone decides how long it lives.
TEST_F(LoginTest, AReplyAfterThePageWasFreedStillSetsTheLoginState) {
    ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("linxiao", "Qy#demo1"));
    EXPECT_FALSE(isAppLoggedIn());
    standin().releaseReplies("common/login");
    ASSERT_TRUE(waitFor([] { return isAppLoggedIn(); }));
    EXPECT_EQ(ticketUserId(), Value("T10001"));
    EXPECT_EQ(jxStudentId(), Value("S2024001"));
    EXPECT_EQ(jxServiceUrl(), Value(standin().baseUrl() + "/jxws/qingyu"));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(toast(), "登陆成功") << "the outcome is told over the page in front";
    EXPECT_NE(screen().find("登陆成功"), std::string::npos) << screen();
}

TEST_F(LoginTest, AnEarlierLoginAnsweredAfterALaterOneLogsNobodyElseIn) {
    ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("linxiao", "Qy#demo1", {{"userName", "linxiao"}}));
    auto second = openLogin();
    logIn(second, "chenmo", "Qy#demo2", false);
    ASSERT_TRUE(waitFor([] { return isAppLoggedIn(); }));
    ASSERT_EQ(ticketUserId(), Value("T10002"));
    settle();
    standin().releaseReplies("common/login");
    ASSERT_TRUE(waitForRequests("common/login", 2));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(ticketUserId(), Value("T10002")) << "the person logged in last is the one logged in";
    EXPECT_EQ(toast(), "") << "an overtaken login is not announced";
}

// Logged in, the person asks for another account, leaves before the answer and logs out on
// the home screen: the late answer logs nobody back in, nor into the tickets or the school.
TEST_F(LoginTest, ALoginAnsweredAfterTheHomeScreensLogoutLogsNobodyIn) {
    auto first = openLogin();
    logIn(first, "linxiao", "Qy#demo1", false);
    ASSERT_TRUE(waitForLoginReply(1));
    ASSERT_TRUE(isAppLoggedIn());
    settle();
    ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("chenmo", "Qy#demo2"));
    logoutLoginState();  // the home screen's 注销
    standin().releaseReplies("common/login");
    ASSERT_TRUE(waitForRequests("common/login", 2));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(toast(), "") << "a login answered after the logout is not announced";
    EXPECT_FALSE(isAppLoggedIn());
    EXPECT_FALSE(ticketLoginInfo());
    EXPECT_FALSE(ticketUserId());
    EXPECT_FALSE(jxLoginInfo());
    EXPECT_FALSE(jxStudentId());
}

// The switch's choice goes with the login: it is kept (on) or forgotten (off) when the answer
// comes, also after the page has gone.
TEST_F(LoginTest, TheRememberChoiceIsKeptAfterThePageWasFreed) {
    struct Case {
        const char* name;
        bool rememberedBefore, remember;
    } cases[] = {{"switched on", false, true}, {"switched off", true, false}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rememberedBefore) {
            RememberedLogin::remember("linxiao", "Qy#demo1", [](bool) {});
            ASSERT_TRUE(waitForQuiet());
            ASSERT_TRUE(RememberedLogin::isRemembered());
        }
        ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("chenmo", "Qy#demo2", {}, c.remember));
        standin().releaseReplies("common/login");
        ASSERT_TRUE(waitForRequests("common/login", ++sent));
        ASSERT_TRUE(waitForQuiet());
        ASSERT_EQ(ticketUserId(), Value("T10002"));
        EXPECT_EQ(RememberedLogin::isRemembered(), c.remember);
        EXPECT_EQ(RememberedLogin::userName(), c.remember ? "chenmo" : "");
        EXPECT_EQ(RememberedLogin::password(), c.remember ? "Qy#demo2" : "");
        // and so the next login page
        auto next = openLogin();
        EXPECT_EQ(next->name()->text(), c.remember ? "chenmo" : "");
        EXPECT_EQ(next->password()->text(), c.remember ? "Qy#demo2" : "");
        nav()->popToRootViewController(false);
        settle();
    }
}

// 记住密码 flipped while the login is out: the answer keeps what the switch last showed, whether
// the page is still there when it comes or was freed after the flip.
TEST_F(LoginTest, TheChoiceKeptIsTheSwitchAsLastSetWhileTheLoginWasOut) {
    struct Case {
        const char* name;
        bool sentOn;  // the switch when 立即登录 was tapped; flipped while the login is out
        bool pageKept;
    } cases[] = {{"sent on, switched off, page kept", true, true},
                 {"sent on, switched off, page freed", true, false},
                 {"sent off, switched on, page kept", false, true},
                 {"sent off, switched on, page freed", false, false}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RememberedLogin::forget([](bool) {});
        ASSERT_TRUE(waitForQuiet());
        auto page = openLogin();
        ASSERT_TRUE(page);
        standin().holdReplies("common/login");
        logIn(page, "chenmo", "Qy#demo2", c.sentOn);
        ASSERT_TRUE(waitForHeld("common/login"));
        ASSERT_TRUE(driver().tap(page->rember()));
        ASSERT_EQ(page->rember()->isOn(), !c.sentOn);
        if (c.pageKept) {
            standin().releaseReplies("common/login");
            ASSERT_TRUE(waitForLoginReply(++sent));
            EXPECT_EQ(toast(), "登陆成功");
        } else {
            ASSERT_TRUE(popAndFree(std::move(page)));
            standin().releaseReplies("common/login");
            ASSERT_TRUE(waitForRequests("common/login", ++sent));
        }
        ASSERT_TRUE(waitForQuiet());
        standin().clearFaults();
        ASSERT_EQ(ticketUserId(), Value("T10002"));
        EXPECT_EQ(RememberedLogin::isRemembered(), !c.sentOn);
        EXPECT_EQ(RememberedLogin::password(), c.sentOn ? "" : "Qy#demo2");
        page.reset();
        nav()->popToRootViewController(false);
        settle();
        auto next = openLogin();
        EXPECT_EQ(next->rember()->isOn(), !c.sentOn);
        EXPECT_EQ(next->name()->text(), c.sentOn ? "" : "chenmo");
        nav()->popToRootViewController(false);
        settle();
    }
}

// 记住密码 that the disk does not take is told; the preferences and the password agree on
// disk and in the app: nothing is remembered, and the password is on disk in neither case.
TEST_F(LoginTest, RememberingOnAFullDiskIsToldAndLeavesNothingHalfRemembered) {
    struct Case {
        const char* name;
        bool preferencesOnly;  // the credential store takes the password, the preferences not
    } cases[] = {{"full disk", false}, {"the preferences refused", true}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openLogin();
        const std::string prefs = UserDefaults::standard().path();
        const bool preferencesOnly = c.preferencesOnly;
        FileIO::setFailureHook([prefs, preferencesOnly](FileIO::Step step, const std::string& path) {
            return step == FileIO::Step::Write && (!preferencesOnly || path == prefs);
        });
        logIn(page, "linxiao", "Qy#demo1", true);
        ASSERT_TRUE(waitForLoginReply(++sent));
        ASSERT_TRUE(waitForQuiet());
        FileIO::setFailureHook(nullptr);
        EXPECT_TRUE(isAppLoggedIn()) << "logged in all the same";
        EXPECT_EQ(toast(), kNotRemembered);
        EXPECT_FALSE(RememberedLogin::isRemembered());
        EXPECT_EQ(RememberedLogin::userName(), "");
        EXPECT_EQ(RememberedLogin::password(), "");
        EXPECT_TRUE(SaveQueue::shared().flush());
        EXPECT_FALSE(PropertyList::readDictionary(prefs)["yes"].boolValue()) << "not written later either";
        EXPECT_FALSE(CredentialStore::read(RememberedLogin::kStoreService, RememberedLogin::kStoreAccount).value_or("").size());
        auto next = openLogin();
        EXPECT_EQ(next->password()->text(), "");
        EXPECT_FALSE(next->rember()->isOn());
        nav()->popToRootViewController(false);
        settle();
    }
}

// One order of every login and logout: what a common login's answer may still set after what
// came between its sending and its answer.
TEST_F(LoginTest, ALoginsAnswerSetsOnlyWhatNothingAskedForLaterDecides) {
    struct Case {
        const char* between;
        std::function<void()> happen;
        bool stands, ticket, school;
    };
    const Case cases[] = {
        {"nothing", [] {}, true, true, true},
        {"another common login", [] { startLogin(LoginKind::Common); }, false, false, false},
        {"the home screen's logout", [] { logoutLoginState(); }, false, false, false},
        {"a ticket login", [] { startLogin(LoginKind::Ticket); }, true, false, true},
        {"a school login", [] { startLogin(LoginKind::School); }, true, true, false},
        {"the school's logout", [] { logoutSchool(); }, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        resetLoginState();
        seedTicketLogin(Value::dictionary({{"success", "1"}, {"userId", "earlier"}}));
        seedSchoolLogin(Value::dictionary({{"loginSuccess", "Y"}}), Value("earlier"), Value());
        const LoginTurn turn = startLogin(LoginKind::Common);
        c.happen();
        EXPECT_EQ(turn.stands(), c.stands);
        EXPECT_EQ(turn.standsFor(LoginKind::Ticket), c.ticket);
        EXPECT_EQ(turn.standsFor(LoginKind::School), c.school);

        // what the answer then sets
        const Value ticketBefore = ticketUserId(), studentBefore = jxStudentId();
        auto result = Value::dictionary({{"success", "1"}});
        result.set("wszfLogin", Value::dictionary({{"success", "1"}, {"userId", "T1"}}));
        result.set("jxLogin", Value::dictionary({{"loginSuccess", "Y"}, {"jxWsUrl", "http://school.example/"}}));
        result.set("userinfo", Value::dictionary({{"str3", "S1"}}));
        applyCommonLogin(result, turn);
        EXPECT_EQ(isAppLoggedIn(), c.stands);
        EXPECT_EQ(ticketUserId(), c.ticket ? Value("T1") : ticketBefore);
        EXPECT_EQ(jxStudentId(), c.school ? Value("S1") : studentBefore);
    }
}

TEST_F(LoginTest, WhatIsRememberedIsWhatWasSentNotWhatTheFieldsHoldAtTheReply) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    standin().holdReplies("common/login");
    logIn(page, "linxiao", "Qy#demo1", true);
    ASSERT_TRUE(waitForHeld("common/login"));
    page->name()->setText("chenmo");
    page->password()->setText("Qy#demo2");
    standin().releaseReplies("common/login");
    ASSERT_TRUE(waitForLoginReply(1));
    EXPECT_EQ(toast(), "登陆成功");
    ASSERT_TRUE(waitForQuiet());  // the name is set once the password is stored
    EXPECT_EQ(UserDefaults::standard().stringForKey("name"), "linxiao");
    EXPECT_EQ(RememberedLogin::password(), "Qy#demo1");
    EXPECT_EQ(ticketUserId(), Value("T10001"));
}

TEST_F(LoginTest, AReplyWithoutTheServicesEnvelopeIsAFailure) {
    struct Restore {
        ~Restore() { qy::standin::installCommon(qy::testing::AppTest::standin()); }
    } restore;
    // what a right login answers, without its "status"
    standin().addReplyAction("common", "login", [](const qy::standin::Request&) {
        auto result = Value::dictionary({{"success", "1"}});
        result.set("wszfLogin", Value::dictionary({{"success", "1"}, {"userId", "T10001"}}));
        return qy::standin::Reply::json(Value::dictionary({{"result", result}}));
    });
    auto page = openLogin();
    ASSERT_TRUE(page);
    logIn(page, "linxiao", "Qy#demo1", true);
    ASSERT_TRUE(waitForLoginReply(1));
    EXPECT_EQ(toast(), "请求失败！");
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(isAppLoggedIn());
    EXPECT_FALSE(ticketUserId());
    EXPECT_FALSE(RememberedLogin::isRemembered());
}

TEST_F(LoginTest, ReturnMovesToThePasswordAndThePageStaysWhereTheKeyboardLeavesTheFieldsClear) {
    // both fields stand above the keyboard and its bar: lifting the page would only push them
    // under the navigation bar
    auto page = openLogin();
    const double y = page->view()->frame().y();
    ASSERT_TRUE(driver().typeText(page->name(), "linxiao"));
    EXPECT_EQ(page->view()->frame().y(), y);
    ASSERT_TRUE(driver().pressReturn(page->name()));
    EXPECT_TRUE(page->password()->isFirstResponder());
    EXPECT_EQ(page->view()->frame().y(), y);
    ASSERT_TRUE(driver().pressReturn(page->password()));
    EXPECT_FALSE(page->password()->isFirstResponder());
    driver().advance(0.5);
    EXPECT_EQ(page->view()->frame().y(), y);
}

class PasswordMoveTest : public LoginTest {};

TEST_F(PasswordMoveTest, AnOldPasswordInTheDefaultsMovesToTheStoreOnFirstRead) {
    auto& defaults = UserDefaults::standard();
    defaults.setBool("yes", true);
    defaults.setString("name", "linxiao");
    defaults.setString("password", "Qy#demo1");

    auto page = openLogin();
    EXPECT_EQ(page->name()->text(), "linxiao");
    EXPECT_EQ(page->password()->text(), "Qy#demo1");
    EXPECT_TRUE(page->rember()->isOn());
    EXPECT_FALSE(defaults.objectForKey("password"));
    EXPECT_EQ(CredentialStore::read(RememberedLogin::kStoreService, RememberedLogin::kStoreAccount), "Qy#demo1");
    expectNowhereInClear("Qy#demo1");
    // a second read finds it in the store
    EXPECT_EQ(RememberedLogin::password(), "Qy#demo1");
}

TEST_F(PasswordMoveTest, AStoreThatCannotTakeItLeavesTheOldPasswordInPlace) {
    auto& defaults = UserDefaults::standard();
    defaults.setBool("yes", true);
    defaults.setString("password", "Qy#demo1");
    const std::string store = CredentialStore::storePath();
    FileIO::setFailureHook([store](FileIO::Step step, const std::string& path) {
        return step == FileIO::Step::Rename && path == store;
    });
    EXPECT_EQ(RememberedLogin::password(), "Qy#demo1");
    EXPECT_EQ(defaults.stringForKey("password"), "Qy#demo1");  // not lost
    FileIO::setFailureHook(nullptr);
    EXPECT_EQ(RememberedLogin::password(), "Qy#demo1");
    EXPECT_FALSE(defaults.objectForKey("password"));
}

TEST_F(PasswordMoveTest, RememberingANewPasswordRetiresAnOldOneNotYetMoved) {
    // The page reads the password only when "yes" is set, so the old copy is still there
    // when a new login is remembered; it must not come back over the new password.
    UserDefaults::standard().setString("password", "old-secret");
    auto page = openLogin();
    EXPECT_EQ(page->password()->text(), "");
    logIn(page, "linxiao", "Qy#demo1", true);
    ASSERT_TRUE(waitForLoginReply(1));
    EXPECT_FALSE(UserDefaults::standard().objectForKey("password"));
    EXPECT_EQ(RememberedLogin::password(), "Qy#demo1");

    // The old copy is off the disk when remember() returns, not a loop turn later: a crash
    // then must not bring it back over the new password at the next start.
    UserDefaults::standard().setString("password", "older-secret");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    RememberedLogin::remember("linxiao", "Qy#demo2", [](bool) {});
    auto onDisk = FileIO::readText(UserDefaults::standard().path());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->find("older-secret"), std::string::npos);
}

}  // namespace
