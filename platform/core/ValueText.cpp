/*
 * Turns a scalar reply member into text; booleans take the number branch because isNumber counts
 * them as numbers.
 */
#include "platform/core/ValueText.h"

namespace platform {

std::optional<std::string> scalarText(const Value& value) {
    if (value.isText()) return value.text();
    if (value.isNumber()) return value.stringValue();
    return std::nullopt;
}

std::string textOf(const Value& value) { return scalarText(value).value_or(std::string()); }

}  // namespace platform
