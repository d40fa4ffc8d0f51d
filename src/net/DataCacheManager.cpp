#include "net/DataCacheManager.h"

#include <algorithm>
#include <limits>
#include <unicode/unistr.h>

#include "net/DataAskHttpService.h"
#include "net/ServiceResponse.h"
#include "platform/core/RunLoop.h"

namespace qy {

DataCacheManager& DataCacheManager::getInstance() {
    static DataCacheManager instance;
    return instance;
}

void DataCacheManager::askParamCache(const std::shared_ptr<DataAskKey>& key, bool /*cached*/,
                                     std::shared_ptr<HttpServiceDelegate> delegate) {
    platform::assertMainThread("the reply cache");
    if (!key) return;
    // The tables keep their own copy: the caller may re-aim its key later.
    const DataAskKey k = *key;
    if (auto it = m_memCoreCache.find(k); it != m_memCoreCache.end()) {
        if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(delegate.get())) {
            platform::Value reply = it->second;
            d->requestJsonFinished(reply, k.url());
        }
        return;
    }
    if (m_inFlightAsks.count(k)) {
        if (!delegate) return;
        m_askQueue[k].push_back(std::move(delegate));
        return;
    }
    auto poster = std::make_shared<DataAskHttpService>();
    m_inFlightAsks[k] = poster;
    DelegateList waiting;
    if (delegate) waiting.push_back(std::move(delegate));
    m_askQueue[k] = std::move(waiting);
    poster->ask(std::make_shared<DataAskKey>(k));
}

platform::Value DataCacheManager::readFromMemCache(const std::shared_ptr<DataAskKey>& key) const {
    platform::assertMainThread("the reply cache");
    if (!key) return {};
    auto it = m_memCoreCache.find(*key);
    return it == m_memCoreCache.end() ? platform::Value() : it->second;
}

void DataCacheManager::setMemCoreCache(MemCache cache) {
    for (auto& [key, reply] : cache) reply.makeReadOnly();
    m_memCoreCache = std::move(cache);
}

void DataCacheManager::setInFlight(const DataAskKey& key, std::shared_ptr<DataAskHttpService> poster) {
    m_inFlightAsks[key] = std::move(poster);
}

void DataCacheManager::responseTo(const DataAskKey& key, const platform::Value& reply) {
    platform::assertMainThread("the reply cache");
    // Everything about the key is settled before any delegate runs, so an ask from inside a
    // callback is answered from memory.
    const DataAskKey k = key;
    auto poster = m_inFlightAsks.extract(k);
    // Read-only in place: the reply came from the poster's transfer and nobody else holds it.
    platform::Value stored = reply;
    stored.makeReadOnly();
    // Only the service's envelope with a result is kept: anything else (a bare object, an
    // envelope reporting an error) is delivered once and asked for again next time, so one
    // bad reply does not answer every later ask of the run.
    if (auto envelope = ServiceResponse::initWithJson(stored); envelope && !envelope->result().isNull())
        m_memCoreCache[k] = stored;
    else
        m_memCoreCache.erase(k);
    auto node = m_askQueue.extract(k);
    if (node.empty()) return;
    const std::string url = k.url();
    for (auto& waiting : node.mapped()) {
        auto delegate = waiting.lock();
        if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(delegate.get())) d->requestJsonFinished(stored, url);
    }
}

void DataCacheManager::responseTo(const DataAskKey& key, const ServiceError& error) {
    platform::assertMainThread("the reply cache");
    const DataAskKey k = key;
    auto poster = m_inFlightAsks.extract(k);
    auto node = m_askQueue.extract(k);
    if (node.empty()) return;
    const std::string url = k.url();
    for (auto& waiting : node.mapped()) {
        auto delegate = waiting.lock();
        if (auto* d = dynamic_cast<HttpServiceErrorDelegate*>(delegate.get())) d->requestError(error, url);
    }
}

void DataCacheManager::idleParam(const std::shared_ptr<DataAskKey>& key) {
    platform::assertMainThread("the reply cache");
    if (key) m_memCoreCache.erase(*key);
}

void DataCacheManager::idleAll() {
    platform::assertMainThread("the reply cache");
    m_memCoreCache.clear();
}

int32_t DataCacheManager::allCache() const {
    int64_t total = 0;
    for (const auto& [key, reply] : m_memCoreCache) {
        const std::string text = reply.toJson();
        total += 3 * int64_t(icu::UnicodeString::fromUTF8(text).length());
        if (total > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return int32_t(total);
}

void DataCacheManager::deposeHttpServiceDelegate(const std::shared_ptr<HttpServiceDelegate>& delegate) {
    if (!delegate) return;
    const auto same = [&](const std::weak_ptr<HttpServiceDelegate>& w) { return w.lock() == delegate; };
    for (auto& [key, list] : m_askQueue) {
        if (std::find_if(list.begin(), list.end(), same) == list.end()) continue;
        list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
        return;
    }
}

}  // namespace qy
