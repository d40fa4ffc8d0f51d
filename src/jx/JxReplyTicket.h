#pragma once
// One ask's own reply receiver. A page that asks again before an earlier answer is in (another
// date, coach or hour) must not let the late answer fill its lists: each ask gets a receiver
// that hands the reply on only while the page still lives and the ask is still the one it
// waits for. The reply cache and the request bridge keep the receiver until the outcome.

#include <functional>
#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"

namespace qy {

class JxReplyTicket : public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    using OnJson = std::function<void(const platform::Value& json, const std::string& address)>;
    using OnError = std::function<void(const ServiceError& error, const std::string& address)>;
    // A call that is not current any more (the predicate says no) is dropped.
    JxReplyTicket(std::function<bool()> current, OnJson onJson, OnError onError)
        : m_current(std::move(current)), m_onJson(std::move(onJson)), m_onError(std::move(onError)) {}

    void requestJsonFinished(const platform::Value& json, const std::string& address) override {
        if (m_current && m_current() && m_onJson) m_onJson(json, address);
    }
    void requestError(const ServiceError& error, const std::string& address) override {
        if (m_current && m_current() && m_onError) m_onError(error, address);
    }

private:
    std::function<bool()> m_current;
    OnJson m_onJson;
    OnError m_onError;
};

}  // namespace qy
