#include "tickets/TicketLogin.h"

#include "account/LoginState.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "tickets/TicketText.h"
#include "ui/ToastView.h"

namespace qy {

using platform::Value;

std::shared_ptr<TicketLogin> TicketLogin::me() {
    static const auto shared = std::make_shared<TicketLogin>();
    return shared;
}

void TicketLogin::login(const std::string& userId, const std::string& password, PageRequests& page) {
    if (!m_ask) {
        m_ask = std::make_shared<TicketWebServiceAsk>();
        m_ask->setAction("login");
    }
    auto form = Value::dictionary();
    form.set("userId", userId);
    form.set("password", password);
    PageAsk how;
    // Logged out of the ticket service from here until the reply, which sets the login state
    // whatever became of the asking page; only the word to the page is dropped with it.
    how.onReplyEvenIfGone = [turn = startLogin(LoginKind::Ticket)](const Value& json) { me()->apply(json, turn); };
    how.onReply = [](const Value& json, const std::string&) { me()->tell(json); };
    how.onFailure = [](const ServiceError& error, const std::string& address) { me()->requestError(error, address); };
    page.send(m_ask, form, std::move(how));
}

void TicketLogin::apply(const Value& json, const LoginTurn& turn) {
    auto response = ServiceResponse::initWithJson(json);
    if (!response) return;
    applyTicketLogin(response->result(), turn);
}

void TicketLogin::tell(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    if (!response) {
        ToastView::me()->show("登录失败，请稍后再试", 3.0);
        return;
    }
    const Value result = response->result();
    auto listener = loginDelegate();
    if (result["success"] == Value("1")) {
        if (listener) listener->loginSuccess(result);
        return;
    }
    // A refusal says why, so the user knows the page did not just ignore the tap.
    const std::string reason = platform::textOf(result["message"]);
    ToastView::me()->show(reason.empty() ? "登录失败，用户名或密码错误" : reason, 3.0);
    if (listener) listener->loginError(result);
}

void TicketLogin::requestError(const ServiceError& error, const std::string&) {
    platform::Log::debug("tickets", "ticket login failed: " + error.description());
    ToastView::me()->show("登录失败，请稍后再试", 3.0);
}

}  // namespace qy
