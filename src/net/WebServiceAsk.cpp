/*
 * Routes an ask to the memory cache, the reply cache or a direct post, in that order, as its two
 * flags allow. Both cache paths identify the ask by m_key, which prepareKey must point at the
 * current address first. Commits bypass the caches altogether, and direct posts share one
 * HttpService, made when first needed.
 */
#include "net/WebServiceAsk.h"

#include "net/DataCacheManager.h"
#include "net/NetLog.h"
#include "platform/core/Settings.h"

namespace qy {

std::string WebServiceAsk::webServiceBaseUrl() {
    return platform::Settings::shared().webServiceBaseUrl();
}

void WebServiceAsk::prepareKey(const platform::Value& params) {
    if (m_key) m_key->setAction(requestUrl());
    else m_key = DataAskKey::initWithAction(m_action, m_webServiceDomain);
    // A new dictionary for each ask, so the caller's params never become the key's.
    if (!params.isNull()) m_key->setParams(params.isDict() ? params.copy() : platform::Value::dictionary());
}

void WebServiceAsk::asynAsk(const platform::Value& params, bool cache, bool readFromCached,
                            std::shared_ptr<HttpServiceDelegate> delegate) {
    netDebugLog(m_action);
    if (readFromCached) {
        prepareKey(params);
        platform::Value stored = DataCacheManager::getInstance().readFromMemCache(m_key);
        // A hit calls the receiver before asynAsk returns, so callers must be ready for it by
        // then. With cache false, a miss goes on to the direct post.
        if (!stored.isNull()) {
            if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(delegate.get())) d->requestJsonFinished(stored, m_key->url());
            return;
        }
    }
    if (cache) {
        prepareKey(params);
        DataCacheManager::getInstance().askParamCache(m_key, true, std::move(delegate));
        return;
    }
    if (!m_service) m_service = std::make_shared<HttpService>();
    m_service->asyncPostService(requestUrl(), params, std::move(delegate));
}

void WebServiceAsk::asynCommit(const platform::Value& params, std::shared_ptr<HttpServiceDelegate> to) {
    netDebugLog(m_action);
    if (!m_service) m_service = std::make_shared<HttpService>();
    m_service->asyncCommitService(requestUrl(), params, std::move(to));
}

}  // namespace qy
