#pragma once
// The reply envelope of the module services: {"status", "result", "error", "errorCode"}.
// Pages read only result; a reply that is not an object with "status" has no envelope.

#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class ServiceResponse {
public:
    // An envelope of the parsed reply, or none when it is not an object holding "status".
    static std::shared_ptr<ServiceResponse> initWithJson(const platform::Value& json);
    static std::shared_ptr<ServiceResponse> newResponse(const platform::Value& json) { return initWithJson(json); }

    const platform::Value& json() const { return m_json; }
    const platform::Value& result() const { return m_result; }
    const platform::Value& state() const { return m_state; }
    const platform::Value& error() const { return m_error; }
    const platform::Value& errorCode() const { return m_errorCode; }
    void setJson(platform::Value v) { m_json = std::move(v); }
    void setResult(platform::Value v) { m_result = std::move(v); }
    void setState(platform::Value v) { m_state = std::move(v); }
    void setError(platform::Value v) { m_error = std::move(v); }
    void setErrorCode(platform::Value v) { m_errorCode = std::move(v); }

    std::string description() const { return m_json.description(); }

private:
    platform::Value m_json;
    platform::Value m_result;
    platform::Value m_state;
    platform::Value m_error;
    platform::Value m_errorCode;
};

}  // namespace qy
