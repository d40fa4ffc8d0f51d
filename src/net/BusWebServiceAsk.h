#pragma once
// Requests of the bus module (the bus evaluation form).

#include "net/WebServiceAsk.h"

namespace qy {

class BusWebServiceAsk : public WebServiceAsk {
public:
    BusWebServiceAsk() { setWebServiceDomain(webServiceBaseUrl()); }
    void setAction(const std::string& action) override { WebServiceAsk::setAction("bus/" + action); }
};

}  // namespace qy
