/*
 * Builds, hashes and compares the keys under which replies are cached. hash and isEqual both use
 * the URL and the parameter values as text and must be changed together, since equal keys have to
 * hash alike.
 */
#include "net/DataAskKey.h"

#include <string_view>

namespace qy {

namespace {

uint32_t textHash(std::string_view s) {
    // FNV-1a: stable across runs, equal for equal texts.
    uint32_t h = 2166136261u;
    // The bytes are read as unsigned: a signed char above 127 would be sign-extended and alter the
    // upper bits of h.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Parameter values compare as text.
std::string comparedText(const platform::Value& v) {
    return v.stringValue();
}

}  // namespace

std::shared_ptr<DataAskKey> DataAskKey::initWithAction(const std::optional<std::string>& action,
                                                       const std::optional<std::string>& baseUrl) {
    if (!action || !baseUrl) return nullptr;
    auto key = std::make_shared<DataAskKey>();
    // The slash is added even after a base that ends in one: "a/" and "b" give "a//b", which is
    // not equal to "a/b".
    key->m_action = *baseUrl + "/" + *action;
    return key;
}

void DataAskKey::setParam(const std::string& name, const platform::Value& value) {
    if (value.isNull()) return;
    if (!m_params.isDict()) m_params = platform::Value::dictionary();
    m_params.set(name, value);
}

uint32_t DataAskKey::hash() const {
    uint32_t h = textHash("com.tarnex_DataAskKey");
    h += m_action ? 31u * textHash(*m_action) : 1u;
    // A sum, so the order of the parameters does not matter.
    for (const auto& [name, value] : m_params.entries()) h += 31u * (textHash(name) + textHash(comparedText(value)));
    return h;
}

bool DataAskKey::isEqual(const DataAskKey& other) const {
    if (m_action != other.m_action) return false;
    const auto& mine = m_params.entries();
    const auto& theirs = other.m_params.entries();
    // With equal sizes, finding each of my names in the other key is enough; no pass the other way
    // is needed.
    if (mine.size() != theirs.size()) return false;
    for (const auto& [name, value] : mine) {
        if (!other.m_params.has(name)) return false;
        if (comparedText(value) != comparedText(other.m_params.get(name))) return false;
    }
    return true;
}

}  // namespace qy
