#pragma once
// The identity of one cached ask: the full request URL (compared exactly, slashes included)
// and the form fields. A copy has parameters of its own (a deep copy), so the cache's copy,
// taken when a page asks, never changes when the page goes on setting parameters on its key.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class DataAskKey {
public:
    DataAskKey() = default;
    DataAskKey(const DataAskKey& other) : m_action(other.m_action), m_params(other.m_params.deepCopy()) {}
    DataAskKey& operator=(const DataAskKey& other) {
        if (this != &other) {
            m_action = other.m_action;
            m_params = other.m_params.deepCopy();
        }
        return *this;
    }
    DataAskKey(DataAskKey&&) = default;
    DataAskKey& operator=(DataAskKey&&) = default;

    // URL = baseUrl + "/" + action, no parameters; none when either is missing.
    static std::shared_ptr<DataAskKey> initWithAction(const std::optional<std::string>& action,
                                                      const std::optional<std::string>& baseUrl);

    // Sets one parameter (creating the dictionary on first use); a none value is ignored.
    void setParam(const std::string& name, const platform::Value& value);

    const std::optional<std::string>& action() const { return m_action; }
    void setAction(std::optional<std::string> url) { m_action = std::move(url); }
    // A dictionary, or none before the first parameter.
    const platform::Value& params() const { return m_params; }
    void setParams(platform::Value params) { m_params = std::move(params); }

    // The URL as text ("" when there is none), as callbacks report it.
    std::string url() const { return m_action.value_or(std::string()); }

    std::shared_ptr<DataAskKey> copy() const { return std::make_shared<DataAskKey>(*this); }

    // Independent of the order the parameters were set in.
    uint32_t hash() const;
    bool isEqual(const DataAskKey& other) const;
    bool operator==(const DataAskKey& other) const { return isEqual(other); }

private:
    std::optional<std::string> m_action;
    platform::Value m_params;
};

}  // namespace qy

template <>
struct std::hash<qy::DataAskKey> {
    size_t operator()(const qy::DataAskKey& k) const { return k.hash(); }
};
