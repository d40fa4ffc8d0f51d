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
        : m_sent(std::move(sent)), m_busy(std::move(busy)), m_remember(std::move(remember)) {}
    void requestJsonFinished(const Value& json, const std::string&) override {
        JXLogin::me()->finished(m_sent, json, m_remember);
    }
    void requestError(const ServiceError& error, const std::string&) override {
        platform::Log::debug("jx", "school login failed: " + error.description());
        JXLogin::me()->failed(m_sent);
    }

private:
    Value m_sent;
    std::shared_ptr<void> m_busy;  // the asking page's indicator, let go with this receiver
    JXLogin::Remember m_remember;
};

}  // namespace

std::shared_ptr<JXLogin> JXLogin::me() {
    static const std::shared_ptr<JXLogin> shared = std::make_shared<JXLogin>();
    return shared;
}

bool JXLogin::login(const std::string& user, const std::string& password, const std::string& wsUrl,
                    std::shared_ptr<void> busy, Remember remember) {
    auto params = Value::dictionary();
    params.set("user", user);
    params.set("password", password);
    params.set("wsUrl", wsUrl);
    return me()->login(params, std::move(busy), std::move(remember));
}

bool JXLogin::login(const Value& params, std::shared_ptr<void> busy, Remember remember) {
    if (isLoggingIn()) return false;
    if (!m_service) m_service = std::make_shared<HttpService>();
    jxLoginInfo() = Value();
    // The parameters as given; a copy, so a caller changing its dictionary later changes
    // neither the post nor what the outcome reports.
    const Value sent = params.isDict() ? params.copy() : Value::dictionary();
    auto outcome = std::make_shared<LoginOutcome>(sent, std::move(busy), std::move(remember));
    m_pending = outcome;
    m_logoutsAtSend = logoutCount();
    m_service->asyncPostService(WebServiceAsk::webServiceBaseUrl() + "/jx/jxLogin", sent, outcome);
    return true;
}

void JXLogin::finished(const Value& sent, const Value& json, const Remember& remember) {
    m_pending.reset();
    // Logged out on the home screen after asking: the person's last word stands.
    if (m_logoutsAtSend != logoutCount()) return;
    auto envelope = ServiceResponse::initWithJson(json);
    if (!envelope) {
        jxServiceUrl() = Value();
        NotificationCenter::defaultCenter().post(kError, Value(kNoEnvelope));
        return;
    }
    jxLoginInfo() = Value();
    jxServiceUrl() = Value();
    const Value result = envelope->result();
    if (result["loginSuccess"] == Value("Y") && result.isDict()) {
        // The record, the student id and the school address are one login's, set together
        // here whatever became of the page that asked.
        jxLoginInfo() = result;
        jxStudentId() = Value(sent["user"].stringValue());
        jxServiceUrl() = Value(sent["wsUrl"].stringValue());
        if (remember) remember(sent);
        NotificationCenter::defaultCenter().post(kSuccess, Value(), sent);
        return;
    }
    const auto message = platform::scalarText(result["errorString"]);
    NotificationCenter::defaultCenter().post(kError, message ? Value(*message) : Value());
}

void JXLogin::failed(const Value&) {
    m_pending.reset();
    jxServiceUrl() = Value();
    NotificationCenter::defaultCenter().post(kError, Value(kRequestFailed));
}

}  // namespace qy
