#pragma once
// Login and registration of the common account.

#include "net/WebServiceAsk.h"

namespace qy {

class NewLoginServiceAsk : public WebServiceAsk {
public:
    NewLoginServiceAsk() { setWebServiceDomain(webServiceBaseUrl()); }
    void setAction(const std::string& action) override { WebServiceAsk::setAction("common/" + action); }
};

}  // namespace qy
