#include "net/DataAskHttpService.h"

#include "net/DataCacheManager.h"

namespace qy {

void DataAskHttpService::ask(const std::shared_ptr<DataAskKey>& key) {
    if (!key) return;
    m_askKey = key;
    DataCacheManager::getInstance().setInFlight(*key, shared_from_this());
    asyncPostService(key->url(), key->params(), shared_from_this());
}

void DataAskHttpService::requestJsonFinished(const platform::Value& json, const std::string& /*address*/) {
    // Keep this poster alive through the delivery: the cache lets go of it first.
    auto self = shared_from_this();
    if (m_askKey) DataCacheManager::getInstance().responseTo(*m_askKey, json);
}

void DataAskHttpService::requestError(const ServiceError& error, const std::string& /*address*/) {
    auto self = shared_from_this();
    if (m_askKey) DataCacheManager::getInstance().responseTo(*m_askKey, error);
}

}  // namespace qy
