// Arbitrary reply bytes through the bridge, the reply envelope and the reply cache to pages:
// nothing may crash, whatever the services answer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/DataAskHttpService.h"
#include "net/DataAskKey.h"
#include "net/DataCacheManager.h"
#include "net/HttpServiceDelegate.h"
#include "net/HttpServiceResponse.h"
#include "net/ServiceResponse.h"

namespace {

using platform::Value;

// A page as most pages read a reply: through the envelope, into "result".
class EnvelopePage : public qy::HttpServiceJsonDelegate, public qy::HttpServiceErrorDelegate {
public:
    void requestJsonFinished(const Value& json, const std::string& address) override {
        m_seen += address.size();
        auto response = qy::ServiceResponse::initWithJson(json);
        if (!response) return;
        const Value& result = response->result();
        m_seen += result.description().size() + result["success"].stringValue().size();
        m_seen += size_t(result["list"][0]["name"].intValue());
        for (const auto& item : result.items()) m_seen += item["id"].text().size();
    }
    void requestError(const qy::ServiceError& error, const std::string&) override { m_seen += error.message.size(); }
    size_t m_seen = 0;
};

class TextPage : public qy::HttpServiceTextDelegate {
public:
    void requestTextFinished(const std::string& text, const std::string&) override { m_seen += text.size(); }
    size_t m_seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    const platform::Bytes bytes(data + 1, data + size);
    const std::string url = "http://127.0.0.1:1/KovaltWebService//jx/getDate";

    // Straight to a page.
    {
        std::shared_ptr<qy::HttpServiceDelegate> page;
        if (mode & 1) page = std::make_shared<TextPage>();
        else page = std::make_shared<EnvelopePage>();
        qy::HttpServiceResponse bridge(url, page);
        bridge.requestFinished(reply, bytes);
    }

    // Through the reply cache's poster to two waiting pages, then answered from memory.
    auto& cache = qy::DataCacheManager::getInstance();
    auto key = qy::DataAskKey::initWithAction("getDate", "http://127.0.0.1:1/KovaltWebService//jx");
    key->setParam("strStuId", std::to_string(mode));
    auto poster = std::make_shared<qy::DataAskHttpService>();
    poster->setAskKey(key);
    cache.setInFlight(*key, poster);
    auto queue = cache.askQueue();
    // The waiting lists only point at their pages: these two live through the delivery.
    auto first = std::make_shared<EnvelopePage>(), second = std::make_shared<EnvelopePage>();
    queue[*key] = {first, second};
    cache.setAskQueue(std::move(queue));
    {
        qy::HttpServiceResponse bridge(key->url(), poster);
        bridge.requestFinished(reply, bytes);
    }
    cache.askParamCache(key, true, std::make_shared<EnvelopePage>());
    (void)cache.allCache();
    cache.idleAll();
    return 0;
}
