#pragma once
// The in-memory reply cache of list requests. Equal asks in flight share one transfer; a
// stored reply answers at once, inside the asking call. Replies never expire: they go with
// idleParam() or idleAll(). Main thread only.
//
// Every asker of a key gets the one stored reply, made read-only when stored (writes to it
// are ignored): a page that sorts or filters takes deepCopy() first, so what it does never
// reaches the next page. The key is copied when asked (parameters included), so a page that
// changes its key afterwards changes nothing here.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "net/DataAskKey.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"

namespace qy {

class DataAskHttpService;

class DataCacheManager {
public:
    using DelegateList = std::vector<std::weak_ptr<HttpServiceDelegate>>;
    using MemCache = std::unordered_map<DataAskKey, platform::Value>;
    using AskQueue = std::unordered_map<DataAskKey, DelegateList>;

    static DataCacheManager& getInstance();

    // The cached ask: a stored reply goes to the delegate's requestJsonFinished at once; an
    // equal key in flight adds the delegate to its waiting list (again if it is there already);
    // otherwise a transfer starts. The waiting lists only point at their delegates: one that
    // has gone by the reply is skipped. The cached flag is not read.
    void askParamCache(const std::shared_ptr<DataAskKey>& key, bool cached,
                       std::shared_ptr<HttpServiceDelegate> delegate);

    // The stored reply of the key, or none.
    platform::Value readFromMemCache(const std::shared_ptr<DataAskKey>& key) const;

    // End of a transfer, from the poster: a reply whose result holds every field its action's
    // declaration names (ServiceActions) is stored, then every waiting delegate is answered in
    // asking order; the service's envelope without a result is delivered and not stored where
    // the pages tell it themselves; any other reply is not stored and told once as a failure
    // (requestError, or as a reply that is not JSON to a delegate without an error callback).
    // A failure stores nothing.
    void responseTo(const DataAskKey& key, const platform::Value& reply);
    void responseTo(const DataAskKey& key, const ServiceError& error);

    void idleParam(const std::shared_ptr<DataAskKey>& key);
    void idleAll();
    // Size estimate of the stored replies in bytes: 3 × the UTF-16 length of each reply's text.
    int32_t allCache() const;

    // Takes every entry of the delegate out of the first waiting list that holds it.
    void deposeHttpServiceDelegate(const std::shared_ptr<HttpServiceDelegate>& delegate);

    const MemCache& memCoreCache() const { return m_memCoreCache; }
    void setMemCoreCache(MemCache cache);
    const AskQueue& askQueue() const { return m_askQueue; }
    void setAskQueue(AskQueue queue) { m_askQueue = std::move(queue); }

    // The poster of a key whose transfer is under way.
    bool isInFlight(const DataAskKey& key) const { return m_inFlightAsks.count(key) != 0; }
    void setInFlight(const DataAskKey& key, std::shared_ptr<DataAskHttpService> poster);
    size_t inFlightCount() const { return m_inFlightAsks.size(); }

private:
    DataCacheManager() = default;
    // The waiting delegates of the key, told of a failure (`unreadable`: a reply they cannot use).
    void tell(const DataAskKey& key, const ServiceError& error, const platform::Value* unreadable);

    MemCache m_memCoreCache;
    AskQueue m_askQueue;
    std::unordered_map<DataAskKey, std::shared_ptr<DataAskHttpService>> m_inFlightAsks;
};

}  // namespace qy
