/*
 * Counts and cuts UTF-8 text by its lead bytes, so multi-byte characters stay whole.
 */
#include "bus/BusText.h"

namespace qy::bus {

namespace {

// Bytes after the first of a UTF-8 character have the form 10xxxxxx; the mask keeps just those two
// top bits.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset just after the first n characters.
size_t offsetAfter(const std::string& text, size_t n) {
    // Each round steps over one lead byte and then its continuation bytes. For "公交A" (3 + 3 + 1
    // bytes) and n = 2, i goes 0, 3, 6; with n = 5 it stops at the end, 7.
    size_t i = 0;
    for (size_t seen = 0; i < text.size() && seen < n; ++seen) {
        ++i;
        while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i]))) ++i;
    }
    return i;
}

}  // namespace

size_t characterCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if (!isContinuation(c)) ++n;
    return n;
}

std::string firstCharacters(const std::string& text, size_t n) { return text.substr(0, offsetAfter(text, n)); }

}  // namespace qy::bus
