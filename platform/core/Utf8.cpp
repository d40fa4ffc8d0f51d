/*
 * Walks UTF-8 with ICU's macros, which keep a byte index and move it one character at a time.
 * Counting, offsets and cuts share one forward walk, so they agree on where characters start.
 */
#include "platform/core/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace platform::utf8 {

namespace {

// Steps over up to n characters from byte i; returns the characters stepped over.
size_t forward(std::string_view text, size_t& i, size_t n) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t seen = 0;
    // Stops at whichever comes first, n or the end, so npos means no limit.
    while (seen < n && i < size) {
        U8_FWD_1(s, i, size);
        ++seen;
    }
    return seen;
}

}  // namespace

size_t length(std::string_view text) {
    size_t i = 0;
    return forward(text, i, std::string_view::npos);
}

size_t offsetOf(std::string_view text, size_t n) {
    size_t i = 0;
    forward(text, i, n);
    return i;
}

std::string characters(std::string_view text, size_t from, size_t count) {
    size_t begin = 0;
    forward(text, begin, from);
    // The second walk starts where the first ended, so from and count are never added and npos
    // cannot overflow.
    size_t end = begin;
    forward(text, end, count);
    return std::string(text.substr(begin, end - begin));
}

bool isValid(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        UChar32 c;
        // ICU sets c negative for an ill-formed sequence.
        U8_NEXT(s, i, size, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace platform::utf8
