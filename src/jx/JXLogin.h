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
// The login the person asked for last is the one that counts: a login asked for while another
// is out takes its place, and the earlier one's reply sets, remembers and announces nothing; nor
// does a login answered after a logout, the home screen's or the school's own (LoginTurn).

#include <functional>
#include <memory>
#include <string>

#include "account/LoginState.h"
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

    // asker: who asked (the page); the notifications are of the newest login, which asker()
    // names, so only the page that asked acts on them. False (and nothing sent) when the same
    // asker asks again with the same fields while its login is out (a second tap, an automatic
    // login on top of a manual one): that login answers for it.
    // busy: the asking page's busy indicator (PageRequests::busyHold), kept until the outcome.
    // remember: run with the fields sent on a successful reply, before the success is
    // announced, whatever became of the asking page (what the login keeps for the next start);
    // given the login's turn, so that a write finishing later is made only while it stands.
    using Remember = std::function<void(const platform::Value& sent, const LoginTurn& turn)>;
    static bool login(const std::string& user, const std::string& password, const std::string& wsUrl,
                      std::weak_ptr<const void> asker, std::shared_ptr<void> busy = nullptr, Remember remember = {});
    bool login(const platform::Value& params, std::weak_ptr<const void> asker, std::shared_ptr<void> busy = nullptr,
               Remember remember = {});
    // The outcome of the newest login has not been told yet.
    bool isLoggingIn() const { return m_pending != nullptr; }
    // Who asked for the newest login (none once that page has gone).
    std::shared_ptr<const void> asker() const { return m_asker.lock(); }

    const std::shared_ptr<HttpService>& service() const { return m_service; }

    // The outcome of the login sent with these fields, received by `receiver`.
    void finished(const HttpServiceDelegate* receiver, const LoginTurn& turn, const platform::Value& sent,
                  const platform::Value& json, const Remember& remember = {});
    void failed(const HttpServiceDelegate* receiver, const LoginTurn& turn);

private:
    std::shared_ptr<HttpService> m_service;
    // The receiver of the newest login out, until its one outcome (the bridge only points at
    // it, so a login taken over by a newer one is heard by nobody).
    std::shared_ptr<HttpServiceDelegate> m_pending;
    std::weak_ptr<const void> m_asker;
    platform::Value m_sent;
};

}  // namespace qy
