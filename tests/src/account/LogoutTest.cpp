#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "account/LoginState.h"
#include "account/newSumbitViewController.h"
#include "jx/JxMainViewController.h"
#include "jx/JxMoreViewController.h"
#include "jx/LoginViewController.h"
#include "jx/StoreListHelper.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/view/Button.h"
#include "platform/view/NavigationItem.h"
#include "shell/MainViewController.h"
#include "standin/StandinServer.h"
#include "tests/src/account/AccountFixture.h"
#include "tickets/TickLoginViewController.h"

using namespace platform;
using namespace qy;

namespace {

// Every logout against every kind of login, each through the pages a person uses: a login sent
// before the logout and answered after it sets nothing the logout ended.
class LogoutTest : public qy::testing::AccountTest {
protected:
    std::shared_ptr<MainViewController> homePage() const {
        return std::dynamic_pointer_cast<MainViewController>(nav()->viewControllers().front());
    }

    void commonLogin(const std::string& user, const std::string& password) {
        auto page = open<newSumbitViewController>("newSumbitViewController");
        ASSERT_TRUE(page);
        page->name()->setText(user);
        page->password()->setText(password);
        ASSERT_TRUE(driver().tap("立即登录")) << screen();
    }
    void ticketLogin(const std::string& user, const std::string& password) {
        auto page = open<TickLoginViewController>("TickLoginViewController");
        ASSERT_TRUE(page);
        page->loginCell()->user()->setText(user);
        page->loginCell()->password()->setText(password);
        ASSERT_TRUE(driver().tap("登录")) << screen();
    }
    void schoolLogin(const std::string& user, const std::string& password) {
        auto page = open<LoginViewController>("LoginViewController");
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitForQuiet());  // the school list
        driver().runUntilIdle();
        page->loginCell()->user()->setText(user);
        page->loginCell()->password()->setText(password);
        ASSERT_TRUE(driver().tap("登录")) << screen();
    }

    // The home screen's 注销.
    void homeLogout() {
        nav()->popToRootViewController(false);
        driver().advance(1.0);
        auto item = homePage()->navigationItem()->rightBarButtonItem();
        auto button = item ? std::dynamic_pointer_cast<Button>(item->customView()) : nullptr;
        ASSERT_TRUE(button);
        ASSERT_TRUE(driver().tap(button));
        ASSERT_EQ(toast(), "注销成功");
    }
    // 更多 → 退出登录 of the driving-school section.
    void schoolExit() {
        auto more = open<JxMoreViewController>("JxMoreViewController");
        ASSERT_TRUE(more);
        // its own question answered (the indicator stands over the button); not waiting for
        // quiet, which the held login would time out
        ASSERT_TRUE(waitFor([] { return !busyShown(); }));
        ASSERT_TRUE(driver().tap("退出登录")) << screen();
        driver().advance(1.0);
        ASSERT_EQ(top(), homePage());
    }

    bool sectionOnStack() const {
        for (const auto& vc : nav()->viewControllers())
            if (std::dynamic_pointer_cast<JxMainViewController>(vc)) return true;
        return false;
    }
};

TEST_F(LogoutTest, ALoginSentBeforeALogoutSetsNothingTheLogoutEnded) {
    enum Kind { Common, Ticket, School };
    struct Case {
        const char* name;
        Kind kind;
        bool home;  // the home screen's 注销, else the school's 退出登录
        // what the held login's answer leaves
        const char* flag;
        Value ticketUser;
        bool schoolRecord;
    };
    const Case cases[] = {
        {"注销, common login", Common, true, "0", Value(), false},
        {"注销, ticket login", Ticket, true, "0", Value(), false},
        {"注销, school login", School, true, "0", Value(), false},
        // the common login stands, its school part does not
        {"退出登录, common login", Common, false, "1", Value("T10001"), false},
        {"退出登录, school login", School, false, "1", Value("T10001"), false},
        // not a login the school's logout ends
        {"退出登录, ticket login", Ticket, false, "1", Value("T10002"), false},
    };
    const char* holds[] = {"common/login", "wszf/login", "jx/jxLogin"};
    size_t logins = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // logged in to everything: the common account brings the ticket and school logins
        logoutLoginState();
        ASSERT_NO_FATAL_FAILURE(commonLogin("linxiao", "Qy#demo1"));
        ASSERT_TRUE(waitForRequests("common/login", ++logins));
        ASSERT_TRUE(waitFor([] { return isAppLoggedIn() && jxLoginInfo(); }));
        nav()->popToRootViewController(false);
        driver().advance(6.0);
        ASSERT_TRUE(SaveQueue::shared().flush());
        const Value storeBefore = PropertyList::readDictionary(StoreListHelper::plistPath(StoreListHelper::kStoreName));

        // the login sent and left while it is out
        standin().holdReplies(holds[c.kind]);
        if (c.kind == Common) {
            ASSERT_NO_FATAL_FAILURE(commonLogin("linxiao", "Qy#demo1"));
            ++logins;
        }
        if (c.kind == Ticket) { ASSERT_NO_FATAL_FAILURE(ticketLogin("chenmo", "Qy#demo2")); }
        if (c.kind == School) { ASSERT_NO_FATAL_FAILURE(schoolLogin("S2024002", "Jx#demo2")); }
        ASSERT_TRUE(waitForHeld(holds[c.kind]));
        nav()->popToRootViewController(false);
        driver().advance(1.0);

        if (c.home) {
            ASSERT_NO_FATAL_FAILURE(homeLogout());
        } else {
            ASSERT_NO_FATAL_FAILURE(schoolExit());
        }
        const Value studentAtLogout = jxStudentId();

        standin().releaseReplies(holds[c.kind]);
        ASSERT_TRUE(waitForQuiet());
        driver().advance(1.0);
        EXPECT_EQ(appLoginFlag(), Value(c.flag));
        EXPECT_EQ(ticketUserId(), c.ticketUser);
        EXPECT_EQ(bool(jxLoginInfo()), c.schoolRecord);
        EXPECT_EQ(jxStudentId(), studentAtLogout);
        EXPECT_FALSE(sectionOnStack()) << "the section is not opened again";
        EXPECT_EQ(top(), homePage());
        ASSERT_TRUE(SaveQueue::shared().flush());
        const Value store = PropertyList::readDictionary(StoreListHelper::plistPath(StoreListHelper::kStoreName));
        EXPECT_EQ(store["user"], storeBefore["user"]) << "the store is not written for the held login";
        EXPECT_NE(StoreListHelper::schoolPassword(), "Jx#demo2");
        standin().clearFaults();
    }
}

}  // namespace
