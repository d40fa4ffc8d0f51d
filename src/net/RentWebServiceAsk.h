#pragma once
// Requests of the charter and rental module.

#include "net/WebServiceAsk.h"

namespace qy {

class RentWebServiceAsk : public WebServiceAsk {
public:
    RentWebServiceAsk() { setWebServiceDomain(webServiceBaseUrl()); }
    void setAction(const std::string& action) override { WebServiceAsk::setAction("zcsys/" + action); }
};

}  // namespace qy
