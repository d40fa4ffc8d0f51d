#include "jx/JXLogin.h"

#include "account/LoginState.h"
#include "net/HttpServiceDelegate.h"
#include "net/ServiceResponse.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ValueText.h"
#include "ui/FailureTexts.h"

namespace qy {

using platform::NotificationCenter;
using platform::Value;

namespace {

// Carries one login's fields to its outcome, so that the outcome is told with exactly what
// was sent.
class LoginOutcome : public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    LoginOutcome(Value sent, std::shared_ptr<void> busy, JXLogin::Remember remember)
        : m_sent(std::move(sent)), m_busy(std::move(busy)), m_remember(std::move(remember)),
          m_turn(startLogin(LoginKind::School)) {}
    void requestJsonFinished(const Value& json, const std::string&) override {
        JXLogin::me()->finished(this, m_turn, m_sent, json, m_remember);
    }
    void requestError(const ServiceError& error, const std::string&) override {
        platform::Log::debug("jx", "school login failed: " + error.description());
        JXLogin::me()->failed(this, m_turn);
    }

private:
    Value m_sent;
    std::shared_ptr<void> m_busy;  // the asking page's indicator, let go with this receiver
    JXLogin::Remember m_remember;
    LoginTurn m_turn;
};

}  // namespace

std::shared_ptr<JXLogin> JXLogin::me() {
    static const std::shared_ptr<JXLogin> shared = std::make_shared<JXLogin>();
    return shared;
}

bool JXLogin::login(const std::string& user, const std::string& password, const std::string& wsUrl,
                    std::weak_ptr<const void> asker, std::shared_ptr<void> busy, Remember remember) {
    auto params = Value::dictionary();
    params.set("user", user);
    params.set("password", password);
    params.set("wsUrl", wsUrl);
    return me()->login(params, std::move(asker), std::move(busy), std::move(remember));
}

bool JXLogin::login(const Value& params, std::weak_ptr<const void> asker, std::shared_ptr<void> busy, Remember remember) {
    // The parameters as given; a copy, so a caller changing its dictionary later changes
    // neither the post nor what the outcome reports.
    const Value sent = params.isDict() ? params.copy() : Value::dictionary();
    const bool sameAsker = !asker.owner_before(m_asker) && !m_asker.owner_before(asker) && !asker.expired();
    if (isLoggingIn() && sameAsker && sent == m_sent) return false;
    if (!m_service) m_service = std::make_shared<HttpService>();
    // A login still out is taken over: its receiver goes with it, and its reply is heard by
    // nobody (its turn no longer stands either). The new turn logs the person out of the school
    // until the reply.
    auto outcome = std::make_shared<LoginOutcome>(sent, std::move(busy), std::move(remember));
    m_pending = outcome;
    m_asker = std::move(asker);
    m_sent = sent;
    m_service->asyncPostService(WebServiceAsk::webServiceBaseUrl() + "/jx/jxLogin", sent, outcome);
    return true;
}

void JXLogin::finished(const HttpServiceDelegate* receiver, const LoginTurn& turn, const Value& sent, const Value& json,
                       const Remember& remember) {
    if (m_pending.get() == receiver) m_pending.reset();
    // A newer login was asked for, or the person logged out (on the home screen or with the
    // school's 退出登录) after asking: the person's last word stands, and this reply neither
    // sets, remembers nor announces anything.
    if (!turn.stands()) return;
    auto envelope = ServiceResponse::initWithJson(json);
    if (!envelope) {
        failSchoolLogin(turn);
        NotificationCenter::defaultCenter().post(kError, Value(kNoEnvelope));
        return;
    }
    const Value result = envelope->result();
    if (result["loginSuccess"] == Value("Y") && result.isDict()) {
        // The record, the student id and the school address are one login's, set together
        // whatever became of the page that asked.
        applySchoolLogin(result, Value(sent["user"].stringValue()), Value(sent["wsUrl"].stringValue()), turn);
        if (remember) remember(sent, turn);
        NotificationCenter::defaultCenter().post(kSuccess, Value(), sent);
        return;
    }
    failSchoolLogin(turn);
    const auto message = platform::scalarText(result["errorString"]);
    NotificationCenter::defaultCenter().post(kError, message ? Value(*message) : Value());
}

void JXLogin::failed(const HttpServiceDelegate* receiver, const LoginTurn& turn) {
    if (m_pending.get() == receiver) m_pending.reset();
    if (!failSchoolLogin(turn)) return;
    NotificationCenter::defaultCenter().post(kError, Value(kRequestFailed));
}

}  // namespace qy
