#pragma once
// Counting and cutting UTF-8 text by characters (code points), so a cut never falls inside
// a character. A malformed sequence counts as one character per piece the decoder would
// replace, as the text measuring and the text fields see it.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Characters in the text.
size_t length(std::string_view text);
// Byte offset at which character n starts (the text's size when it has n or fewer).
size_t offsetOf(std::string_view text, size_t n);
// `count` characters from character `from` (fewer, or none, when the text is shorter).
std::string characters(std::string_view text, size_t from, size_t count = std::string_view::npos);
// Well-formed UTF-8: no stray or missing trail bytes, overlong forms, surrogates or code
// points beyond U+10FFFF.
bool isValid(std::string_view text);

}  // namespace platform::utf8
