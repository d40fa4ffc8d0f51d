#pragma once
// The receiver of one request's outcome. Every callback is optional, so each is its own
// one-method interface; a delegate derives from the ones it wants and the bridge asks with
// dynamic_cast. Preference when a reply arrives: text, then bytes, then parsed JSON.

#include <string>

#include "platform/core/Value.h"

namespace qy {

// What went wrong with a request: a transfer that failed, or a reply that is not JSON.
// Pages only log it.
struct ServiceError {
    enum class Kind { Transport, NotJson };
    Kind kind = Kind::Transport;
    int code = 0;  // the client's code for a transfer; -1 for a reply that is not JSON
    std::string message;
    std::string description() const {
        return std::string(kind == Kind::Transport ? "transport error " : "not JSON ") + std::to_string(code) + ": " + message;
    }
};

class HttpServiceDelegate {
public:
    virtual ~HttpServiceDelegate() = default;
};

// A transfer failed, or the reply is not a JSON object or array.
class HttpServiceErrorDelegate : public virtual HttpServiceDelegate {
public:
    virtual void requestError(const ServiceError& error, const std::string& address) = 0;
};

class HttpServiceTextDelegate : public virtual HttpServiceDelegate {
public:
    virtual void requestTextFinished(const std::string& text, const std::string& address) = 0;
};

class HttpServiceDataDelegate : public virtual HttpServiceDelegate {
public:
    virtual void requestDataFinished(const platform::Bytes& data, const std::string& address) = 0;
};

// json: an object or an array, or none for a reply that is not JSON (only when the delegate
// has no error callback).
class HttpServiceJsonDelegate : public virtual HttpServiceDelegate {
public:
    virtual void requestJsonFinished(const platform::Value& json, const std::string& address) = 0;
};

}  // namespace qy
