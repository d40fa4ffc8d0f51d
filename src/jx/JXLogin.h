#pragma once
// The school login, shared by the whole app: posts "jxLogin" with the user name, the password
// and the school's service address, and announces the outcome by notification:
//   "JXModuleLoginSuccess"  object none; userInfo the fields that were sent ("user",
//                           "password", "wsUrl"), so a listener keeps what was logged in with
//                           even if the form changed meanwhile
//   "JXModuleLoginError"    object the message text (none when the school gave none)
// jxLoginInfo is cleared when a login starts and set from a reply with "loginSuccess" "Y".

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/LoadingHttpService.h"
#include "platform/core/Value.h"

namespace qy {

class JXLogin : public std::enable_shared_from_this<JXLogin> {
public:
    static constexpr const char* kSuccess = "JXModuleLoginSuccess";
    static constexpr const char* kError = "JXModuleLoginError";
    static constexpr const char* kNoEnvelope = "用户名或密码不正确!";
    static constexpr const char* kTransportFailure = "服务请求失败，请稍候再试!";

    static std::shared_ptr<JXLogin> me();

    // False (and nothing sent) while an earlier login is still out: a second tap or an
    // automatic login on top of a manual one would otherwise log in, and open the section,
    // twice.
    static bool login(const std::string& user, const std::string& password, const std::string& wsUrl);
    bool login(const platform::Value& params);
    // The outcome of the last login has not been told yet.
    bool isLoggingIn() const { return !m_pending.expired(); }

    const std::shared_ptr<LoadingHttpService>& service() const { return m_service; }

    // The outcome of the login sent with these fields.
    void finished(const platform::Value& sent, const platform::Value& json);
    void failed(const platform::Value& sent);

private:
    std::shared_ptr<LoadingHttpService> m_service;
    // The receiver of the login out; the request keeps it until its one outcome, so a
    // request that is dropped unanswered does not block later logins.
    std::weak_ptr<void> m_pending;
};

}  // namespace qy
