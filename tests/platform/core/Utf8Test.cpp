// Counting and cutting UTF-8 text by characters.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Utf8.h"

namespace {

namespace utf8 = platform::utf8;

TEST(Utf8Test, CountsCharactersNotBytes) {
    struct Case {
        const char* what;
        std::string text;
        size_t length;
    };
    // Full-width brackets count like any other character, so the mixed text gives 1 + 1 + 5 = 7.
    // The bad lead byte is split from the "a" because a hex escape would otherwise take that
    // letter as another digit.
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "0830", 4},
        {"two-byte", "é", 1},
        {"three-byte", "会展中心", 4},
        {"four-byte", "\xF0\x9F\x9A\x8C", 1},  // a bus, beyond the basic plane
        {"mixed", "8路（火车站）", 7},
        // malformed: each piece a decoder would replace is one character
        {"stray continuation bytes", "\x80\x80", 2},
        {"cut-off character", "a\xE4\xB8", 2},
        {"bad lead byte", "\xFF" "a", 2},
        {"overlong form", "\xC0\xAF", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::length(c.text), c.length) << c.what;
}

TEST(Utf8Test, CutsOnCharacterBoundaries) {
    // Both from and count are in characters, not bytes.
    struct Case {
        std::string text;
        size_t from, count;
        std::string cut;
    };
    // A start at or beyond the end gives empty text, where std::string::substr would throw past
    // the end; npos takes all that is left.
    const Case cases[] = {
        {"20260317", 0, 4, "2026"},
        {"20260317", 4, 2, "03"},
        {"会展中心北广场站", 0, 4, "会展中心"},
        {"会展中心北广场站", 4, 4, "北广场站"},
        {"会展中心", 2, std::string::npos, "中心"},
        {"会展中心", 3, 10, "心"},    // fewer left than asked
        {"会展中心", 4, 1, ""},       // from the end
        {"会展中心", 9, 1, ""},       // beyond it
        {"a\xF0\x9F\x9A\x8C" "b", 1, 1, "\xF0\x9F\x9A\x8C"},
        {"a\xE4\xB8", 1, 1, "\xE4\xB8"},  // a cut-off character is kept whole
        {"", 0, 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::characters(c.text, c.from, c.count), c.cut) << c.text << " from " << c.from;
}

TEST(Utf8Test, OnlyWellFormedTextIsValid) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    // Stricter than counting, which accepts malformed text. F4 8F BF BF and F4 90 80 80 are
    // neighbours on either side of the last code point, so they pin the upper limit exactly.
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII and Chinese", "9000 支付成功", true},
        {"four-byte", "\xF0\x9F\x9A\x8C", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"stray trail byte", "a\x80", false},
        {"cut-off character", "\xE4\xB8", false},
        {"lead without trail", "\xE4" "a", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"byte FF", "\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::isValid(c.text), c.valid) << c.what;
}

// Takes a character index and gives a byte offset. Each character here has three bytes, so index 2
// is offset 6, the end, and index 5 stops there too.
TEST(Utf8Test, OffsetsStopAtTheEnd) {
    EXPECT_EQ(utf8::offsetOf("会展", 0), 0u);
    EXPECT_EQ(utf8::offsetOf("会展", 1), 3u);
    EXPECT_EQ(utf8::offsetOf("会展", 2), 6u);
    EXPECT_EQ(utf8::offsetOf("会展", 5), 6u);
}

}  // namespace
