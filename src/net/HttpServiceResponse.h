#pragma once
// The bridge between one HTTP transfer and its delegate. It holds the delegate strongly from
// the send until the one outcome has been delivered, so a page closed meanwhile still gets
// its reply; after the outcome it lets go.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"

namespace qy {

class HttpServiceResponse {
public:
    HttpServiceResponse() = default;
    HttpServiceResponse(std::string serviceAddress, std::shared_ptr<HttpServiceDelegate> delegate)
        : m_delegate(std::move(delegate)), m_serviceAddress(std::move(serviceAddress)) {}

    // A finished reply, whatever its HTTP status: offered to the delegate as text, else as
    // bytes, else as parsed JSON. Called by the client's completion (and by tests/fuzzing
    // with reply bytes of their own).
    void requestFinished(const std::string& text, const platform::Bytes& bytes);
    // A transfer that failed.
    void requestFailed(const ServiceError& error);

    std::shared_ptr<HttpServiceDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<HttpServiceDelegate> d) { m_delegate = std::move(d); }
    const std::string& serviceAddress() const { return m_serviceAddress; }
    void setServiceAddress(std::string a) { m_serviceAddress = std::move(a); }

    // The reply parsed as the pages accept it: a JSON object or array; none otherwise, with
    // the reason in *error.
    static platform::Value parseReply(const std::string& text, std::string* error);

private:
    std::shared_ptr<HttpServiceDelegate> m_delegate;
    std::string m_serviceAddress;
};

}  // namespace qy
