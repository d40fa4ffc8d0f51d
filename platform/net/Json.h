#pragma once
// JSON reader for service replies.

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

// Parses reply text. Only an object or an array counts as a reply: an empty text, an HTML
// page or a bare number gives none and an error.
inline Value parseJson(std::string_view text, std::string* error = nullptr) {
    std::string err;
    Value v = Value::fromJson(text, &err);
    if (v.isArray() || v.isDict()) {
        if (error) error->clear();
        return v;
    }
    if (error) *error = err.empty() ? "reply is not a JSON object or array" : err;
    return Value();
}

}  // namespace platform
