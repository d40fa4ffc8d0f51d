#pragma once
// The reply cache's own poster: one per transfer of a key, alive from ask() until the
// transfer ends (the cache's in-flight table and the bridge hold it).

#include <memory>

#include "net/DataAskKey.h"
#include "net/HttpService.h"
#include "net/HttpServiceDelegate.h"

namespace qy {

class DataAskHttpService : public HttpService,
                           public HttpServiceJsonDelegate,
                           public HttpServiceErrorDelegate,
                           public std::enable_shared_from_this<DataAskHttpService> {
public:
    // Posts the key's form to the key's URL with this poster as the delegate.
    void ask(const std::shared_ptr<DataAskKey>& key);

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    std::shared_ptr<DataAskKey> askKey() const { return m_askKey; }
    void setAskKey(std::shared_ptr<DataAskKey> key) { m_askKey = std::move(key); }

private:
    std::shared_ptr<DataAskKey> m_askKey;
};

}  // namespace qy
