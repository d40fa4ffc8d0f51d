#pragma once
// Usage events for the operator's statistics. The object is its own delegate and its
// transfer keeps it alive while an event is out, so senders make one, send one event and
// let it go.
// Replies and failures are only logged.

#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/WebServiceAsk.h"

namespace qy {

class TongjiAsk : public WebServiceAsk, public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    TongjiAsk() { setWebServiceDomain(webServiceBaseUrl()); }
    void setAction(const std::string& action) override { WebServiceAsk::setAction("common/" + action); }

    // Sends "item", "itemValue", "type", "osVersion" and "model" in that order; a missing
    // value ends the form there. Must be owned by a shared_ptr.
    void myAsk(const platform::Value& item, const platform::Value& itemValue);

    // The system version as the events carry it: a float written with six decimals.
    static std::string osVersionText();

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
};

}  // namespace qy
