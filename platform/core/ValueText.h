#pragma once
// A reply member as the pages show it. Replies carry the same field as text in one answer
// and as a number in another, so every page reads a scalar the same way.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {

// A text as itself and a number in its written form (a boolean as "1" or "0"); none for
// none, a list, a record or bytes.
std::optional<std::string> scalarText(const Value& value);

// scalarText, with "" where it gives none.
std::string textOf(const Value& value);

}  // namespace platform
