#pragma once
// The coach-ticket service's own login: one shared object posts "wszf/login", stores the
// ticket login state (ticketLoginInfo, ticketUserId) and tells its one listener.

#include <memory>
#include <string>

#include "account/LoginState.h"
#include "net/HttpServiceDelegate.h"
#include "net/TicketWebServiceAsk.h"
#include "platform/core/Value.h"
#include "ui/PageRequests.h"

namespace qy {

class TickLoginDelegate {
public:
    virtual ~TickLoginDelegate() = default;
    // Both are given the reply's "result".
    virtual void loginSuccess(const platform::Value& result) = 0;
    virtual void loginError(const platform::Value& result) = 0;
};

class TicketLogin : public HttpServiceErrorDelegate,
                    public std::enable_shared_from_this<TicketLogin> {
public:
    static std::shared_ptr<TicketLogin> me();

    // Both texts non-empty (the page checks). The user is logged out of the ticket service
    // from here until the reply. The request is the asking page's; its reply sets the login
    // state even when the page has gone by then, and only the page hears nothing; unless a
    // later ticket login was sent or the person logged out meanwhile (LoginTurn).
    void login(const std::string& userId, const std::string& password, PageRequests& page);

    void requestError(const ServiceError& error, const std::string& address) override;
    // The reply's two halves: the login state it sets (while its turn stands), and what it
    // tells the page.
    void apply(const platform::Value& json, const LoginTurn& turn);
    void tell(const platform::Value& json);

    std::shared_ptr<TickLoginDelegate> loginDelegate() const { return m_loginDelegate.lock(); }
    void setLoginDelegate(std::weak_ptr<TickLoginDelegate> d) { m_loginDelegate = std::move(d); }
    std::shared_ptr<TicketWebServiceAsk> ask() const { return m_ask; }
    void setAsk(std::shared_ptr<TicketWebServiceAsk> ask) { m_ask = std::move(ask); }

private:
    std::weak_ptr<TickLoginDelegate> m_loginDelegate;
    std::shared_ptr<TicketWebServiceAsk> m_ask;
};

}  // namespace qy
