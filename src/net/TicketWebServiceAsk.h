#pragma once
// Requests of the coach-ticket service.

#include "net/WebServiceAsk.h"

namespace qy {

class TicketWebServiceAsk : public WebServiceAsk {
public:
    TicketWebServiceAsk() { setWebServiceDomain(webServiceBaseUrl()); }
    void setAction(const std::string& action) override { WebServiceAsk::setAction("wszf/" + action); }
};

}  // namespace qy
