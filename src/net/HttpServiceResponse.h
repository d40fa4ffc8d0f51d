#pragma once
// The bridge between one HTTP transfer and its delegate. It only points at the delegate: one
// that has gone by the outcome is told nothing (a page's requests are received by objects
// the page owns, so a closed page's replies go nowhere).

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"

namespace qy {

class HttpServiceResponse {
public:
    HttpServiceResponse() = default;
    HttpServiceResponse(std::string serviceAddress, std::weak_ptr<HttpServiceDelegate> delegate)
        : m_delegate(std::move(delegate)), m_serviceAddress(std::move(serviceAddress)) {}

    // A finished reply, whatever its HTTP status: offered to the delegate as text, else as
    // bytes, else as parsed JSON. Called by the client's completion (and by tests/fuzzing
    // with reply bytes of their own).
    void requestFinished(const std::string& text, const platform::Bytes& bytes);
    // The same, with the reply already parsed off the main loop (parseReply's value and
    // reason), which a JSON delegate gets instead of a parse here.
    void requestFinished(const std::string& text, const platform::Bytes& bytes, const platform::Value& parsed,
                         const std::string& parseError);
    // Whether the delegate takes the reply as parsed JSON: then the transfer parses it before
    // the outcome comes (asked once, on the main loop, as the request starts).
    bool wantsParsedReply() const;
    // A transfer that failed.
    void requestFailed(const ServiceError& error);

    std::shared_ptr<HttpServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HttpServiceDelegate> d) { m_delegate = std::move(d); }
    const std::string& serviceAddress() const { return m_serviceAddress; }
    void setServiceAddress(std::string a) { m_serviceAddress = std::move(a); }

    // The reply parsed as the pages accept it: a JSON object or array; none otherwise, with
    // the reason in *error. Also none for a reply nesting deeper, or holding more values, than
    // any the services send. Any thread.
    static platform::Value parseReply(const std::string& text, std::string* error);

private:
    void finish(const std::string& text, const platform::Bytes& bytes, const platform::Value* parsed,
                const std::string& parseError);

    std::weak_ptr<HttpServiceDelegate> m_delegate;
    std::string m_serviceAddress;
};

}  // namespace qy
