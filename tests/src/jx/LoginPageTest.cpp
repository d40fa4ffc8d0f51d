// The school login page: the school list and picker, the checks before sending, the outcome
// of a login, what a successful login remembers, and automatic login.

#include <filesystem>
#include <optional>

#include "account/newSumbitViewController.h"
#include "jx/JxMainViewController.h"
#include "net/DataCacheManager.h"
#include "net/JxWebServiceAsk.h"
#include "platform/core/FileIO.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Settings.h"
#include "platform/view/Switch.h"
#include "standin/Jx.h"
#include "tests/src/jx/JxFixture.h"

namespace qy::testing {
namespace {

using platform::PropertyList;
using platform::Value;
using standin::Fault;

class LoginPageTest : public JxTest {
protected:
    size_t loginRequests() const { return standin().requestsFor("jx/jxLogin").size(); }
    std::shared_ptr<JxMainViewController> tabBar() const { return topAs<JxMainViewController>(); }

    // A store of an earlier run: this student logged in to this school, automatic login on.
    void rememberLogin(const std::string& user, const std::string& password, size_t schoolIndex,
                       const char* autoLogin = "YES") {
        // a save the app still has queued for the file would land over this one
        platform::SaveQueue::shared().flush();
        auto store = Value::dictionary();
        store.set("user", user);
        store.set("JxFlag", school(schoolIndex));
        store.set("autoLogin", autoLogin);
        ASSERT_TRUE(PropertyList::write(storePath(), store));
        ASSERT_TRUE(StoreListHelper::saveSchoolPassword(password));
    }
    // Replaces the school login's reply for this test.
    void answerLoginWith(standin::Reply reply) {
        standin().addReplyAction("jx", "jxLogin", [reply](const standin::Request&) { return reply; });
    }
    // Sends a login from the page whose reply the stand-in holds until released.
    void sendHeldLogin(const std::shared_ptr<LoginViewController>& page, const std::string& user,
                       const std::string& password) {
        standin().holdReplies("jx/jxLogin");
        page->loginCell()->user()->setText(user);
        page->loginCell()->password()->setText(password);
        ASSERT_TRUE(driver().tap("登录"));
        ASSERT_TRUE(waitForHeld("jx/jxLogin"));
    }
    // The same from a page the test does not keep (of the school by position, when given),
    // which is then left and freed before the reply.
    void sendHeldLoginAndFreeThePage(const std::string& user, const std::string& password,
                                     std::optional<size_t> schoolIndex = std::nullopt) {
        auto page = openLogin();
        ASSERT_TRUE(page);
        if (schoolIndex) page->setSelectedSchool(page->schools()[*schoolIndex]);
        ASSERT_NO_FATAL_FAILURE(sendHeldLogin(page, user, password));
        ASSERT_TRUE(popAndFree(std::move(page)));
    }
    void switchAutoLogin(const std::shared_ptr<LoginViewController>& page, bool on) {
        auto sw = page->autoLoginSwitch();
        if (sw->isOn() != on) {
            ASSERT_TRUE(driver().tap(sw));
        }
        ASSERT_EQ(sw->isOn(), on);
    }
};

TEST_F(LoginPageTest, FirstStartStoresAutomaticLoginAndAsksForTheUserName) {
    auto page = std::dynamic_pointer_cast<LoginViewController>(open("LoginViewController"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "晴屿e驾");
    // The switch is on, nothing is filled: the automatic login stops at the first check.
    EXPECT_EQ(toast(), "请输入用户名");
    EXPECT_EQ(loginRequests(), 0u);
    Value file = storeFile();
    EXPECT_EQ(file.count(), 1u);
    EXPECT_EQ(file["autoLogin"], Value("YES"));
    EXPECT_TRUE(jxStoreList().sameObject(page->userInfo()));
    settleNetwork();
    EXPECT_EQ(page->selectedSchool()["schoolName"], Value("晴屿驾校"));
    EXPECT_EQ(page->schools().count(), 3u);
    EXPECT_FALSE(busyShown());
}

TEST_F(LoginPageTest, SchoolPickerOpensOnTheNameAndChoosesOnlyListedSchools) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isUp());
    ASSERT_TRUE(driver().tap(page->xqCell()->schoolLabel())) << screen();
    EXPECT_TRUE(page->isUp());
    driver().advance(1.0);
    EXPECT_NE(page->xqCell()->arrow()->transform().b, 0.0);  // turned
    ASSERT_TRUE(driver().tapAlertButton("北岭驾校")) << screen();
    driver().advance(1.0);
    EXPECT_FALSE(page->isUp());
    EXPECT_EQ(page->xqCell()->schoolLabel()->text(), "北岭驾校");
    EXPECT_EQ(page->xqCell()->arrow()->transform().b, 0.0);

    // Past the end of the list: nothing changes.
    page->didSelectedView(nullptr, 3, *page->sheet());
    page->didSelectedView(nullptr, -1, *page->sheet());
    EXPECT_EQ(page->selectedSchool()["schoolName"], Value("北岭驾校"));

    // The rest of the row does not open the picker.
    auto arrow = page->xqCell()->arrow();
    auto at = arrow->convertRectToView(arrow->bounds(), nullptr);
    ASSERT_TRUE(driver().tapAt(platform::Point{at.midX(), at.midY()}));
    EXPECT_FALSE(page->isUp());
}

TEST_F(LoginPageTest, ChecksBeforeSendingStopAtTheFirstMissingValue) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    settleNetwork();
    const struct {
        std::string user, password;
        size_t school;
        std::string toast;
    } cases[] = {
        {"", "Jx#demo1", 0, "请输入用户名"},
        {"S2024001", "", 0, "请输入密码"},
        {"S2024001", "Jx#demo1", 2, "无法获取您要登录的驾校信息"},  // a school without an address
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        ToastView::me()->hidden();
        page->setSelectedSchool(page->schools()[c.school]);
        fillAndLogin(page, c.user, c.password);
        EXPECT_EQ(toast(), c.toast);
    }
    EXPECT_EQ(loginRequests(), 0u);
}

TEST_F(LoginPageTest, RefusalShowsTheSchoolsTextAndChangesNothingStored) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    const Value before = storeFile();
    seedSchoolLogin(Value(), Value("earlier"), Value("http://earlier.example/"));

    for (auto [user, password, text] : {std::tuple{"S2024001", "wrong", "用户名或密码错误"},
                                        std::tuple{"S2024007", "Jx#demo7", "该学员已结业，账号已停用，请联系驾校"}}) {
        SCOPED_TRACE(user);
        fillAndLogin(page, user, password);
        EXPECT_EQ(driver().alertTitle(), "晴屿e驾");
        EXPECT_EQ(driver().alertMessage(), text);
        ASSERT_TRUE(driver().tapAlertButton("确定"));
        EXPECT_TRUE(jxLoginInfo().isNull());
        EXPECT_TRUE(jxServiceUrl().isNull());
        EXPECT_EQ(jxStudentId(), Value("earlier"));
        EXPECT_EQ(storeFile(), before);
        EXPECT_FALSE(storedPassword());
        EXPECT_EQ(top(), page);
        EXPECT_FALSE(busyShown());
    }
    // What was sent: the three fields, the address of the chosen school.
    auto sent = standin().requestsFor("jx/jxLogin").back();
    EXPECT_EQ(sent.field("user"), "S2024007");
    EXPECT_EQ(sent.field("wsUrl"), school(0)["wsUrl"].stringValue());
    EXPECT_NE(sent.target.find("/KovaltWebService//jx/jxLogin"), std::string::npos) << sent.target;
}

TEST_F(LoginPageTest, RepliesOfAnyShapeAndDeadServicesEndInAnAlert) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    auto body = [](const char* text) {
        standin::Reply r;
        r.body = text;
        return r;
    };
    const struct {
        std::string name;
        std::function<void()> arrange;
        std::string alert;
    } cases[] = {
        {"not JSON", [&] { standin().setFault("jx/jxLogin", Fault{0, false, true, false}); }, "服务请求失败，请稍候再试!"},
        {"connection dropped", [&] { standin().setFault("jx/jxLogin", Fault{0, true, false, false}); }, "服务请求失败，请稍候再试!"},
        {"array", [&] { answerLoginWith(body("[1,2]")); }, "用户名或密码不正确!"},
        {"no status", [&] { answerLoginWith(body("{\"result\":{\"loginSuccess\":\"Y\"}}")); }, "用户名或密码不正确!"},
        {"lower-case y", [&] { answerLoginWith(body("{\"status\":\"1\",\"result\":{\"loginSuccess\":\"y\"}}")); }, ""},
        {"YES", [&] { answerLoginWith(body("{\"status\":\"1\",\"result\":{\"loginSuccess\":\"YES\",\"errorString\":\"否\"}}")); }, "否"},
        {"result not a dictionary", [&] { answerLoginWith(body("{\"status\":\"1\",\"result\":\"Y\"}")); }, ""},
        {"errorString a number", [&] { answerLoginWith(body("{\"status\":1,\"result\":{\"errorString\":42}}")); }, "42"},
        {"empty body", [&] { answerLoginWith(body("")); }, "服务请求失败，请稍候再试!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin().clearFaults();
        standin::installJx(standin());
        c.arrange();
        fillAndLogin(page, "S2024001", "Jx#demo1");
        EXPECT_TRUE(driver().hasAlert());
        EXPECT_EQ(driver().alertMessage(), c.alert);
        driver().tapAlertButton("确定");
        EXPECT_TRUE(jxLoginInfo().isNull());
        EXPECT_TRUE(jxServiceUrl().isNull());
        EXPECT_EQ(top(), page);
        EXPECT_FALSE(JXLogin::me()->isLoggingIn());
        page->loginCell()->user()->setText("");
        page->loginCell()->password()->setText("");
    }

    // No service at all.
    platform::Settings::shared().pointAtServiceRoot("http://127.0.0.1:1");
    fillAndLogin(page, "S2024001", "Jx#demo1");
    EXPECT_EQ(driver().alertMessage(), "服务请求失败，请稍候再试!");
}

// The login carries the password: over a kept connection that drops, the school hears it
// once and the page tells the failure.
TEST_F(LoginPageTest, ALoginWhoseConnectionDropsReachesTheSchoolOnceAndEndsInAnAlert) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    ASSERT_TRUE(keepConnections());
    standin().setFault("jx/jxLogin", Fault{.closeUnanswered = true});
    fillAndLogin(page, "S2024001", "Jx#demo1");
    ASSERT_TRUE(waitFor([&] { return driver().hasAlert(); }));
    EXPECT_EQ(driver().alertMessage(), "服务请求失败，请稍候再试!");
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(loginRequests(), 1u);
    EXPECT_TRUE(jxLoginInfo().isNull());
}

TEST_F(LoginPageTest, TimedOutLoginEndsInAnAlert) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    limitTimeouts();
    // held, then dropped: the stand-in logs nobody in behind the next test's back
    standin().setFault("jx/jxLogin", Fault{.dropConnection = true, .hold = true});
    page->loginCell()->user()->setText("S2024001");
    page->loginCell()->password()->setText("Jx#demo1");
    ASSERT_TRUE(driver().tap("登录"));
    EXPECT_TRUE(busyShown());
    ASSERT_TRUE(waitFor([&] { return driver().hasAlert(); }));
    EXPECT_EQ(driver().alertMessage(), "服务请求失败，请稍候再试!");
    driver().advance(1.0);
    EXPECT_FALSE(busyShown());
}

TEST_F(LoginPageTest, SuccessRemembersTheLoginAndOpensTheSectionAbove) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    page->setSelectedSchool(page->schools()[1]);
    fillAndLogin(page, "S2024006", "Jx#demo6");
    driver().advance(1.0);

    ASSERT_TRUE(tabBar()) << screen();
    auto stack = nav()->viewControllers();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], page);  // the login page stays beneath

    Value file = storeFile();
    EXPECT_EQ(file["user"], Value("S2024006"));
    EXPECT_EQ(file["JxFlag"], school(1));
    EXPECT_EQ(file["autoLogin"], Value("YES"));
    EXPECT_FALSE(file.has("password"));
    EXPECT_EQ(storedPassword(), "Jx#demo6");
    EXPECT_TRUE(jxStoreList().sameObject(page->userInfo()));
    // The password is nowhere in the file in clear.
    auto bytes = platform::FileIO::readText(storePath());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Jx#demo6"), std::string::npos);

    EXPECT_EQ(jxServiceUrl(), school(1)["wsUrl"]);
    EXPECT_EQ(jxStudentId(), Value("S2024006"));
    EXPECT_EQ(jxLoginInfo()["loginSuccess"], Value("Y"));
    EXPECT_EQ(jxLoginInfo()["state"]["state"], Value("场外训练"));
}

TEST_F(LoginPageTest, FieldsChangedWhileTheLoginIsOutDoNotChangeWhatIsRemembered) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(sendHeldLogin(page, "S2024002", "Jx#demo2"));
    // Meanwhile the person edits the form and picks another school.
    page->loginCell()->user()->setText("someone-else");
    page->loginCell()->password()->setText("typo");
    page->setSelectedSchool(page->schools()[1]);
    standin().releaseReplies("jx/jxLogin");
    settleNetwork();

    EXPECT_EQ(storeFile()["user"], Value("S2024002"));
    EXPECT_EQ(storeFile()["JxFlag"], school(0));
    EXPECT_EQ(storedPassword(), "Jx#demo2");
    EXPECT_EQ(jxStudentId(), Value("S2024002"));
    EXPECT_EQ(jxServiceUrl(), school(0)["wsUrl"]);
    EXPECT_FALSE(tabBar()) << "the section opens for the student the page shows, not one typed over since";
}

// Another login page stands above the one whose login is out: the section opens once, on the
// page that asked, not on every login page that hears of it.
TEST_F(LoginPageTest, TheSectionOpensOnlyOnThePageThatAsked) {
    auto asking = openLogin();
    ASSERT_TRUE(asking);
    ASSERT_NO_FATAL_FAILURE(sendHeldLogin(asking, "S2024002", "Jx#demo2"));
    auto other = std::dynamic_pointer_cast<LoginViewController>(open("LoginViewController"));
    ASSERT_TRUE(other);
    // showing the same student, even
    other->setSelectedSchool(school(0));
    other->loginCell()->user()->setText("S2024002");
    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    driver().advance(1.0);
    size_t tabBars = 0;
    for (const auto& vc : nav()->viewControllers())
        if (std::dynamic_pointer_cast<JxMainViewController>(vc)) ++tabBars;
    EXPECT_EQ(tabBars, 1u);
    EXPECT_EQ(jxStudentId(), Value("S2024002"));
}

TEST_F(LoginPageTest, ALoginAnsweredAfterThePageWasFreedSetsRecordIdAndSchoolTogether) {
    // an earlier student of the first school is logged in
    auto earlier = Value::dictionary();
    earlier.set("loginSuccess", "Y");
    seedSchoolLogin(earlier, Value("S2024002"), school(0)["wsUrl"]);
    ASSERT_NO_FATAL_FAILURE(sendHeldLoginAndFreeThePage("S2024006", "Jx#demo6", 1));
    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    EXPECT_EQ(jxLoginInfo()["state"]["state"], Value("场外训练"));
    EXPECT_EQ(jxStudentId(), Value("S2024006"));
    EXPECT_EQ(jxServiceUrl(), school(1)["wsUrl"]);
    EXPECT_FALSE(tabBar()) << "nothing is opened for a page that has gone";
}

TEST_F(LoginPageTest, ALoginAnsweredAfterTheHomeScreensLogoutLogsNobodyIn) {
    ASSERT_NO_FATAL_FAILURE(sendHeldLoginAndFreeThePage("S2024002", "Jx#demo2"));
    logoutLoginState();  // the home screen's 注销, asked after the login
    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    EXPECT_EQ(jxLoginInfo(), Value());
    EXPECT_EQ(jxStudentId(), Value());
    EXPECT_FALSE(JXLogin::me()->isLoggingIn());
    EXPECT_FALSE(tabBar());
}

// A school login left while it is out; the common login brings another student's school login,
// the person enters the section with it and leaves through 更多 → 退出登录: the late answer
// opens nothing, logs nobody in, and leaves the store and the password as they were.
TEST_F(LoginPageTest, ALoginAnsweredAfterTheSchoolsExitLogsNobodyBackIn) {
    ASSERT_NO_FATAL_FAILURE(sendHeldLoginAndFreeThePage("S2024002", "Jx#demo2"));
    const Value storeBefore = storeFile();
    auto common = std::dynamic_pointer_cast<newSumbitViewController>(open("newSumbitViewController"));
    ASSERT_TRUE(common);
    common->name()->setText("linxiao");
    common->password()->setText("Qy#demo1");
    ASSERT_TRUE(driver().tap("立即登录"));
    ASSERT_TRUE(waitFor([] { return bool(jxLoginInfo()); }));
    driver().advance(1.0);

    auto intro = open("JxIntroViewController");
    ASSERT_TRUE(driver().tap("进入系统")) << screen();
    driver().advance(1.0);
    ASSERT_TRUE(tabBar());
    ASSERT_TRUE(driver().tapTab("更多"));
    // its own question answered (the indicator stands over the button); not waiting for quiet,
    // which the held login would time out
    ASSERT_TRUE(waitFor([] { return !busyShown(); }));
    ASSERT_TRUE(driver().tap("退出登录")) << screen();
    driver().advance(1.0);
    const auto home = nav()->viewControllers().front();
    ASSERT_EQ(top(), home);

    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    EXPECT_EQ(top(), home) << "the section is not opened again";
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_TRUE(jxLoginInfo().isNull());
    EXPECT_EQ(jxStudentId(), Value("S2024001")) << "as the exit left it";
    const Value file = storeFile();
    EXPECT_EQ(file["user"], storeBefore["user"]);
    EXPECT_EQ(file["autoLogin"], Value("NO"));
    EXPECT_NE(storedPassword(), std::optional<std::string>("Jx#demo2"));
    EXPECT_FALSE(JXLogin::me()->isLoggingIn());
    intro = open("JxIntroViewController");
    EXPECT_NE(screen().find("学员登录"), std::string::npos) << screen();
}

TEST_F(LoginPageTest, ALoginAnsweredAfterThePageWasFreedIsWhatTheNextStartLogsIn) {
    rememberLogin("S2024002", "Jx#demo2", 0, "NO");
    setJxStoreList(Value());  // as at a new start
    ASSERT_NO_FATAL_FAILURE(sendHeldLoginAndFreeThePage("S2024006", "Jx#demo6", 1));
    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    ASSERT_EQ(jxStudentId(), Value("S2024006"));
    // the store names the student the section shows, with the choice it held
    const Value file = storeFile();
    EXPECT_EQ(file["user"], Value("S2024006"));
    EXPECT_EQ(file["JxFlag"]["wsUrl"], school(1)["wsUrl"]);
    EXPECT_EQ(file["autoLogin"], Value("NO"));
    EXPECT_EQ(storedPassword(), "Jx#demo6");

    // the next visit fills in that student
    setJxStoreList(Value());
    auto again = openLogin();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->loginCell()->user()->text(), "S2024006");
    EXPECT_EQ(again->selectedSchool()["wsUrl"], school(1)["wsUrl"]);
}

TEST_F(LoginPageTest, SecondTapWhileTheLoginIsOutSendsNothingMore) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(sendHeldLogin(page, "S2024002", "Jx#demo2"));
    page->login(nullptr);  // an automatic login on appearance, or a tap past the busy indicator
    driver().runUntilIdle();
    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    driver().advance(1.0);
    EXPECT_EQ(loginRequests(), 1u);
    size_t tabBars = 0;
    for (const auto& vc : nav()->viewControllers())
        if (std::dynamic_pointer_cast<JxMainViewController>(vc)) ++tabBars;
    EXPECT_EQ(tabBars, 1u);
}

// The person gave up waiting, came back and logged in as another student of another school:
// that login goes out, the earlier one's late reply changes nothing, and the section opens on
// the page that asked, for the student it shows.
TEST_F(LoginPageTest, ALoginAskedForOnAnotherPageWhileOneIsOutIsTheOneThatCounts) {
    ASSERT_NO_FATAL_FAILURE(sendHeldLoginAndFreeThePage("S2024002", "Jx#demo2"));
    // (not waiting for quiet: the first login is still out)
    auto page = std::dynamic_pointer_cast<LoginViewController>(open("LoginViewController"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->schools().count() > 1; }));
    page->setSelectedSchool(school(1));
    ASSERT_EQ(page->xqCell()->schoolLabel()->text(), "东湾驾校");
    ASSERT_NO_FATAL_FAILURE(sendHeldLogin(page, "S2024004", "Jx#demo4"));
    ASSERT_TRUE(waitForHeld("jx/jxLogin", 2)) << "the second login goes out";
    ASSERT_EQ(loginRequests(), 2u);
    EXPECT_EQ(standin().requestsFor("jx/jxLogin").back().field("user"), "S2024004");

    standin().releaseReplies("jx/jxLogin");
    settleNetwork();
    driver().advance(1.0);
    ASSERT_TRUE(tabBar()) << screen();
    EXPECT_EQ(nav()->viewControllers()[nav()->viewControllers().size() - 2], page);
    EXPECT_EQ(jxStudentId(), Value("S2024004"));
    EXPECT_EQ(jxServiceUrl(), school(1)["wsUrl"]);
    EXPECT_EQ(storeFile()["user"], Value("S2024004"));
    EXPECT_EQ(storedPassword(), "Jx#demo4");
    EXPECT_FALSE(driver().hasAlert());
}

// A successful login the disk does not keep: the person is told, and nothing shows a login
// the next start would not find; the store and the password stay the earlier student's.
TEST_F(LoginPageTest, ALoginTheDiskDoesNotKeepIsToldAndLeavesTheEarlierOneStored) {
    rememberLogin("S2024002", "Jx#demo2", 0, "NO");
    const std::string store = storePath();
    const std::string credentials = platform::CredentialStore::storePath();
    struct Case {
        const char* name;
        bool passwordRefused;  // else the store file alone is refused
    } cases[] = {{"full disk", true}, {"the store file refused", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setJxStoreList(Value());  // as at a new start
        auto page = openLogin();
        ASSERT_TRUE(page);
        ASSERT_EQ(page->loginCell()->user()->text(), "S2024002");
        page->setSelectedSchool(school(1));
        platform::FileIO::setFailureHook([c, store, credentials](platform::FileIO::Step step, const std::string& path) {
            if (step != platform::FileIO::Step::Write) return false;
            return path == store || (c.passwordRefused && path == credentials);
        });
        fillAndLogin(page, "S2024004", "Jx#demo4");
        platform::FileIO::setFailureHook(nullptr);
        EXPECT_EQ(toast(), "登录信息未能保存，请检查手机存储空间");
        EXPECT_EQ(jxStudentId(), Value("S2024004")) << "logged in all the same";
        // what the app shows and what the next start finds: the earlier student
        EXPECT_EQ(StoreListHelper::defaultStoreList()["user"], Value("S2024002"));
        EXPECT_EQ(page->userInfo()["user"], Value("S2024002"));
        EXPECT_EQ(storeFile()["user"], Value("S2024002"));
        EXPECT_EQ(storeFile()["JxFlag"], school(0));
        EXPECT_EQ(storedPassword(), "Jx#demo2");
        nav()->popToRootViewController(false);
        driver().advance(6.0);
    }
}

TEST_F(LoginPageTest, RememberedLoginLogsInByItselfAndAgainWhenThePageReappears) {
    rememberLogin("S2024004", "Jx#demo4", 1);
    auto page = std::dynamic_pointer_cast<LoginViewController>(open("LoginViewController"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->loginCell()->user()->text(), "S2024004");
    EXPECT_EQ(page->loginCell()->password()->text(), "Jx#demo4");
    EXPECT_EQ(page->xqCell()->schoolLabel()->text(), "东湾驾校");
    settleNetwork();
    driver().advance(1.0);
    ASSERT_TRUE(tabBar()) << screen();
    // The list arrived after the stored school was chosen: the stored one stays.
    EXPECT_EQ(page->selectedSchool()["schoolName"], Value("东湾驾校"));
    EXPECT_EQ(loginRequests(), 1u);

    // Back on the login page (switch on): a new login and a new tab bar.
    nav()->popViewController(true);
    driver().advance(1.0);
    settleNetwork();
    driver().advance(1.0);
    EXPECT_EQ(loginRequests(), 2u);
    EXPECT_TRUE(tabBar());
}

TEST_F(LoginPageTest, StoredSchoolStaysChosenWhenTheListIsAlreadyInMemory) {
    openLogin();  // the list is now stored in the reply cache
    nav()->popViewController(true);
    driver().advance(1.0);
    rememberLogin("S2024004", "Jx#demo4", 1, "NO");
    setJxStoreList(Value());  // as at a new start
    auto page = openLogin();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->selectedSchool()["schoolName"], Value("东湾驾校"));
    EXPECT_FALSE(page->autoLoginSwitch()->isOn());
    EXPECT_EQ(loginRequests(), 0u);
    EXPECT_EQ(standin().requestsFor("jx/getSchools").size(), 1u);
}

TEST_F(LoginPageTest, CancellingTheSchoolPickerKeepsTheRememberedSchoolAndItsLogin) {
    rememberLogin("S2024004", "Jx#demo4", 1, "NO");
    auto page = openLogin();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->selectedSchool()["schoolName"], Value("东湾驾校"));
    for (int round = 0; round < 2; ++round) {  // also after a school was chosen through the sheet
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver().tap(page->xqCell()->schoolLabel())) << screen();
        driver().advance(1.0);
        if (round == 1) {
            ASSERT_TRUE(driver().tapAlertButton("东湾驾校")) << screen();
            driver().advance(1.0);
            ASSERT_TRUE(driver().tap(page->xqCell()->schoolLabel())) << screen();
            driver().advance(1.0);
        }
        ASSERT_TRUE(driver().tapAlertButton("取消")) << screen();
        driver().advance(1.0);
        EXPECT_EQ(page->selectedSchool()["schoolName"], Value("东湾驾校"));
        EXPECT_EQ(page->xqCell()->schoolLabel()->text(), "东湾驾校");
        EXPECT_FALSE(page->isUp());  // the arrow is at rest: the next tap opens the sheet again
        EXPECT_EQ(page->xqCell()->arrow()->transform().b, 0.0);
    }
    ASSERT_TRUE(driver().tap("登录")) << screen();
    settleNetwork();
    driver().advance(1.0);
    EXPECT_TRUE(tabBar()) << screen();
    ASSERT_EQ(loginRequests(), 1u);
}

TEST_F(LoginPageTest, SwitchedOffAutomaticLoginIsStoredAndKeptByTheNextLogin) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    switchAutoLogin(page, false);
    EXPECT_EQ(storeFile()["autoLogin"], Value("NO"));
    fillAndLogin(page, "S2024001", "Jx#demo1");
    driver().advance(1.0);
    ASSERT_TRUE(tabBar());
    EXPECT_EQ(storeFile()["autoLogin"], Value("NO"));

    // The next visit fills the form but does not log in.
    nav()->popToRootViewController(false);
    setJxStoreList(Value());
    auto again = openLogin();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->loginCell()->user()->text(), "S2024001");
    EXPECT_EQ(again->loginCell()->password()->text(), "Jx#demo1");
    EXPECT_FALSE(again->autoLoginSwitch()->isOn());
    EXPECT_EQ(loginRequests(), 1u);
    EXPECT_EQ(top(), again);
}

TEST_F(LoginPageTest, AnAutomaticLoginChoiceTheDiskCannotTakeIsToldAndTheSwitchShowsWhatIsStored) {
    rememberLogin("S2024001", "Jx#demo1", 0, "NO");
    setJxStoreList(Value());  // as at a new start
    auto page = openLogin();
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->autoLoginSwitch()->isOn());
    // a full disk: the store file cannot be written
    struct Unhook {
        ~Unhook() { platform::FileIO::setFailureHook(nullptr); }
    } unhook;
    const std::string path = storePath();
    platform::FileIO::setFailureHook([path](platform::FileIO::Step step, const std::string& p) {
        return step == platform::FileIO::Step::Write && p == path;
    });
    ASSERT_TRUE(driver().tap(page->autoLoginSwitch()));
    platform::SaveQueue::shared().flush();
    driver().advance(0.1);
    EXPECT_EQ(toast(), "设置未能保存，请检查手机存储空间");
    EXPECT_FALSE(page->autoLoginSwitch()->isOn()) << "the switch shows what is stored";
    EXPECT_EQ(jxStoreList()["autoLogin"], Value("NO"));
    EXPECT_EQ(storeFile()["autoLogin"], Value("NO"));

    // with room again the choice is kept
    platform::FileIO::setFailureHook(nullptr);
    driver().advance(4.0);
    switchAutoLogin(page, true);
    platform::SaveQueue::shared().flush();
    driver().advance(0.1);
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(page->autoLoginSwitch()->isOn());
    EXPECT_EQ(storeFile()["autoLogin"], Value("YES"));
    EXPECT_EQ(loginRequests(), 0u);
}

TEST_F(LoginPageTest, EarlierVersionsPasswordIsMovedAndStillFillsTheForm) {
    auto old = Value::dictionary();
    old.set("user", "S2024002");
    old.set("JxFlag", school(0));
    old.set("autoLogin", "NO");
    old.set("password", "Jx#demo2");
    ASSERT_TRUE(PropertyList::write(storePath(), old));
    auto page = openLogin();
    ASSERT_TRUE(page);
    EXPECT_FALSE(storeFile().has("password"));
    EXPECT_EQ(storedPassword(), "Jx#demo2");
    EXPECT_EQ(page->loginCell()->password()->text(), "Jx#demo2");

    nav()->popToRootViewController(false);
    auto again = openLogin();
    EXPECT_EQ(again->loginCell()->password()->text(), "Jx#demo2");
}

TEST_F(LoginPageTest, EmptyOrBrokenSchoolListIsToldAndAskedAgainNextTime) {
    auto empty = Value::dictionary();
    empty.set("schools", Value::array());
    standin().setData("jx", empty);
    auto page = std::dynamic_pointer_cast<LoginViewController>(open("LoginViewController"));
    settleNetwork();
    ASSERT_TRUE(page);
    EXPECT_EQ(toast(), "查找不到驾校信息，请稍候再试!");
    EXPECT_TRUE(page->selectedSchool().isNull());
    EXPECT_FALSE(busyShown());
    EXPECT_TRUE(DataCacheManager::getInstance().readFromMemCache(page->schoolKey()).isNull());

    standin().loadDataDir(QY_STANDIN_DATA);
    nav()->popToRootViewController(false);
    auto again = openLogin();
    EXPECT_EQ(standin().requestsFor("jx/getSchools").size(), 2u);
    EXPECT_EQ(again->schools().count(), 3u);

    // A failed list leaves the picker empty and the busy indicator hidden.
    DataCacheManager::getInstance().idleAll();
    nav()->popToRootViewController(false);
    standin().setFault("jx/getSchools", Fault{0, true, false, false});
    auto broken = openLogin();
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(broken->schools().count(), 0u);
    fillAndLogin(broken, "S2024001", "Jx#demo1");
    EXPECT_EQ(toast(), "无法获取您要登录的驾校信息");
}

// The school list is stored under the key a cached "getSchools" ask of the module forms, so
// the booking page that needs the list later is answered from memory.
TEST_F(LoginPageTest, SchoolListIsSharedWithTheModulesCachedAsk) {
    ASSERT_TRUE(openLogin());
    struct Receiver : HttpServiceJsonDelegate {
        Value reply;
        void requestJsonFinished(const Value& json, const std::string&) override { reply = json; }
    };
    auto receiver = std::make_shared<Receiver>();
    auto ask = std::make_shared<JxWebServiceAsk>();
    ask->setDelegate(receiver);
    ask->setAction("getSchools");
    ask->asynAskFromCached(Value::dictionary());
    EXPECT_EQ(receiver->reply["result"]["array"].count(), 3u);  // at once, inside the ask
    EXPECT_EQ(standin().requestsFor("jx/getSchools").size(), 1u);
}

}  // namespace
}  // namespace qy::testing
