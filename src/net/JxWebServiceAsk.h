#pragma once
// Requests of the driving-school module.

#include "net/WebServiceAsk.h"

namespace qy {

class JxWebServiceAsk : public WebServiceAsk {
public:
    JxWebServiceAsk() { setWebServiceDomain(webServiceBaseUrl()); }
    void setAction(const std::string& action) override { WebServiceAsk::setAction("jx/" + action); }
};

}  // namespace qy
