#pragma once
// Form posts to the operator's services. Stateless: each post gets its own bridge, which
// carries the delegate to the one outcome.

#include <memory>
#include <optional>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"

namespace qy {

// A receiver of a parsed reply for the blocking JSON forms.
class JsonDeserializer {
public:
    virtual ~JsonDeserializer() = default;
    virtual void deserialize(const platform::Value& json) = 0;
};

class HttpService {
public:
    virtual ~HttpService() = default;

    // POST of the parameters (a dictionary, or none for an empty form) as a URL-encoded
    // UTF-8 form; returns at once. The outcome reaches the delegate on the main loop. Every
    // post goes out as the table of service actions declares its address (ServiceActions):
    // a commit once, on a connection of its own.
    virtual void asyncPostService(const std::string& url, const platform::Value& params,
                                  std::shared_ptr<HttpServiceDelegate> delegate);
    // The same post sent once whatever its declaration: a connection lost under it is told
    // as a failure (see HttpRequest::commit).
    void asyncCommitService(const std::string& url, const platform::Value& params,
                            std::shared_ptr<HttpServiceDelegate> delegate);
    // The same post, the transfer holding `keep` until the outcome has been told, or until the
    // transfer is dropped unanswered as the app ends: for a sender nobody else holds, which
    // sends and is let go (it must not hold itself, or an event still out at the end would
    // never be freed).
    void asyncPostServiceKeeping(const std::string& url, const platform::Value& params,
                                 std::shared_ptr<HttpServiceDelegate> delegate, std::shared_ptr<void> keep);
    // GET with the text parameters as a query; same bridge as the post.
    void asyncGetService(const std::string& url, const platform::Value& params,
                         std::shared_ptr<HttpServiceDelegate> delegate);

    // "name=value" for each text parameter (value percent-encoded), joined by "&".
    static std::string stringFromDictionary(const platform::Value& params);

    // Blocking forms, never used on the main loop. The error is filled on failure.
    std::optional<platform::Bytes> syncGetService(const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    std::optional<platform::Bytes> syncPostService(const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    std::optional<std::string> syncGetTextService(const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    std::optional<platform::Bytes> syncGetDataService(const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    std::optional<std::string> syncPostTextService(const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    std::optional<platform::Bytes> syncPostDataService(const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    // The blocking reply parsed and handed to the target's deserialize; false on failure.
    bool syncGetJson(JsonDeserializer& target, const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    bool syncPostJson(JsonDeserializer& target, const std::string& url, const platform::Value& params, ServiceError* error = nullptr);
    static bool deserializeJSON(const std::string& text, JsonDeserializer& target, ServiceError* error = nullptr);
};

}  // namespace qy
