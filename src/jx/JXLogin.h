#pragma once
// The school login, shared by the whole app: posts "jxLogin" with the user name, the password
// and the school's service address, and announces the outcome by notification:
//   "JXModuleLoginSuccess"  object none; userInfo the fields that were sent ("user",
//                           "password", "wsUrl"), so a listener keeps what was logged in with
//                           even if the form changed meanwhile
//   "JXModuleLoginError"    object the message text (none when the school gave none)
// jxLoginInfo is cleared when a login starts; a reply with "loginSuccess" "Y" sets it together
// with jxStudentId and jxServiceUrl (from the fields sent), whether or not the asking page is
// still there; a failed login leaves the record and the address none, the student id as it was.
// A login answered after a logout on the home screen sets, remembers and announces nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/HttpService.h"
#include "platform/core/Value.h"

namespace qy {

class JXLogin : public std::enable_shared_from_this<JXLogin> {
public:
    static constexpr const char* kSuccess = "JXModuleLoginSuccess";
    static constexpr const char* kError = "JXModuleLoginError";
    static constexpr const char* kNoEnvelope = "用户名或密码不正确!";

    static std::shared_ptr<JXLogin> me();

    // False (and nothing sent) while an earlier login is still out: a second tap or an
    // automatic login on top of a manual one would otherwise log in, and open the section,
    // twice.
    // busy: the asking page's busy indicator (PageRequests::busyHold), kept until the outcome.
    // remember: run with the fields sent on a successful reply, before the success is
    // announced, whatever became of the asking page (what the login keeps for the next start).
    using Remember = std::function<void(const platform::Value& sent)>;
    static bool login(const std::string& user, const std::string& password, const std::string& wsUrl,
                      std::shared_ptr<void> busy = nullptr, Remember remember = {});
    bool login(const platform::Value& params, std::shared_ptr<void> busy = nullptr, Remember remember = {});
    // The outcome of the last login has not been told yet.
    bool isLoggingIn() const { return m_pending != nullptr; }

    const std::shared_ptr<HttpService>& service() const { return m_service; }

    // The outcome of the login sent with these fields.
    void finished(const platform::Value& sent, const platform::Value& json, const Remember& remember = {});
    void failed(const platform::Value& sent);

private:
    std::shared_ptr<HttpService> m_service;
    // The receiver of the login out, until its one outcome (the bridge only points at it).
    std::shared_ptr<HttpServiceDelegate> m_pending;
    uint64_t m_logoutsAtSend = 0;
};

}  // namespace qy
