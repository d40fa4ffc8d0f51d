#pragma once
// A request to one action of the operator's web services: the root it is sent under, the
// module-prefixed action, and the page that receives the outcome. Asks go out directly or
// through the reply cache. The bridge and the cache only point at the delegate: an outcome
// for a delegate that has gone is dropped.

#include <memory>
#include <string>

#include "net/DataAskKey.h"
#include "net/HttpService.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"

namespace qy {

class WebServiceAsk : public std::enable_shared_from_this<WebServiceAsk> {
public:
    WebServiceAsk() = default;
    virtual ~WebServiceAsk() = default;

    // The web-service root setting; it ends with "/".
    static std::string webServiceBaseUrl();

    // A direct post of the parameters (a dictionary, or none).
    void asynAsk(const platform::Value& params) { asynAsk(params, false, false); }
    // Answer from memory, else through the reply cache.
    void asynAskFromCached(const platform::Value& params) { asynAsk(params, true, true); }
    void asynAsk(const platform::Value& params, bool cache, bool readFromCached) {
        asynAsk(params, cache, readFromCached, m_delegate.lock());
    }
    // The same, answering the given receiver instead of the object's delegate (a page's
    // requests go out this way, each with a receiver of its own).
    void asynAsk(const platform::Value& params, bool cache, bool readFromCached, std::shared_ptr<HttpServiceDelegate> to);
    // A direct post that changes something on the server: sent at most once on the wire.
    void asynCommit(const platform::Value& params, std::shared_ptr<HttpServiceDelegate> to);
    // Forgets the delegate; an ask already sent still reports to the one it was sent with.
    void cancel() { m_delegate.reset(); }

    const std::string& webServiceDomain() const { return m_webServiceDomain; }
    void setWebServiceDomain(std::string domain) { m_webServiceDomain = std::move(domain); }
    const std::string& action() const { return m_action; }
    // Module classes store their module word, "/" and the action.
    virtual void setAction(const std::string& action) { m_action = action; }
    std::shared_ptr<HttpServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HttpServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<HttpService> service() const { return m_service; }
    void setService(std::shared_ptr<HttpService> service) { m_service = std::move(service); }
    std::shared_ptr<DataAskKey> key() const { return m_key; }
    void setKey(std::shared_ptr<DataAskKey> key) { m_key = std::move(key); }

    // webServiceDomain + "/" + action: the root ends with "/", so a double slash follows it.
    std::string requestUrl() const { return m_webServiceDomain + "/" + m_action; }

private:
    void prepareKey(const platform::Value& params);

    std::string m_webServiceDomain;
    std::string m_action;
    std::weak_ptr<HttpServiceDelegate> m_delegate;
    std::shared_ptr<HttpService> m_service;
    std::shared_ptr<DataAskKey> m_key;
};

}  // namespace qy
