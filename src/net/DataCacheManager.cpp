#include "net/DataCacheManager.h"

#include <algorithm>
#include <limits>
#include <unicode/unistr.h>

#include "net/DataAskHttpService.h"
#include "net/ServiceActions.h"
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
    // An action not declared a cached query is a fault of the app (reported); it is asked,
    // and its reply is not kept.
    ServiceActions::mayCache(k.url());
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
    // Only a reply holding what its pages read is kept (its action's declaration says what
    // that is); an envelope without a result is delivered as it came where the pages tell it,
    // and anything else is told as a failure. Either way the next ask goes to the server, so one bad reply does not
    // answer every later ask of the run.
    const std::string url = k.url();
    const auto verdict = ServiceActions::judge(url, stored);
    if (verdict == ServiceActions::Verdict::Keep)
        m_memCoreCache[k] = stored;
    else
        m_memCoreCache.erase(k);
    if (verdict == ServiceActions::Verdict::Unreadable) {
        tell(k, ServiceError{ServiceError::Kind::NotJson, -1, "reply without what its page reads"}, &stored);
        return;
    }
    auto node = m_askQueue.extract(k);
    if (node.empty()) return;
    for (auto& waiting : node.mapped()) {
        auto delegate = waiting.lock();
        if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(delegate.get())) d->requestJsonFinished(stored, url);
    }
}

void DataCacheManager::tell(const DataAskKey& k, const ServiceError& error, const platform::Value* unreadable) {
    auto node = m_askQueue.extract(k);
    if (node.empty()) return;
    const std::string url = k.url();
    for (auto& waiting : node.mapped()) {
        auto delegate = waiting.lock();
        if (auto* e = dynamic_cast<HttpServiceErrorDelegate*>(delegate.get())) {
            e->requestError(error, url);
        } else if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(delegate.get()); d && unreadable) {
            // as the bridge tells a reply that is not JSON to a delegate without an error callback
            d->requestJsonFinished(platform::Value(), url);
        }
    }
}

void DataCacheManager::responseTo(const DataAskKey& key, const ServiceError& error) {
    platform::assertMainThread("the reply cache");
    const DataAskKey k = key;
    auto poster = m_inFlightAsks.extract(k);
    tell(k, error, nullptr);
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
