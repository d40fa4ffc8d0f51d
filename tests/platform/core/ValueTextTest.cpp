// A reply member as the pages show it.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/core/ValueText.h"

namespace {

using platform::Value;

// scalarText keeps none apart from empty text, while textOf turns none into "".
TEST(ValueTextTest, ScalarsReadAsTextAndEverythingElseAsNone) {
    struct Case {
        const char* what;
        Value value;
        std::optional<std::string> text;
    };
    // Booleans read as 1 and 0, and a whole real loses its fraction, so 5.0 gives "5". The large
    // integer does not fit in 32 bits. Bytes give none even when they would be readable as a
    // character.
    const Case cases[] = {
        {"text", Value("车站"), "车站"},
        {"empty text", Value(""), ""},
        {"text that looks like a number", Value("007"), "007"},
        {"integer", Value(42), "42"},
        {"negative integer", Value(-3), "-3"},
        {"large integer", Value(12345678901234LL), "12345678901234"},
        {"whole real", Value(5.0), "5"},
        {"real", Value(2.5), "2.5"},
        {"true", Value(true), "1"},
        {"false", Value(false), "0"},
        {"none", Value(), std::nullopt},
        {"list", Value::array({Value("a")}), std::nullopt},
        {"record", Value::dictionary({{"a", 1}}), std::nullopt},
        {"bytes", Value::data({0x31}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::scalarText(c.value), c.text) << c.what;
        // The expected text serves both functions: an empty optional stands for "" here, so a list
        // must give nullopt above and "" in this check.
        EXPECT_EQ(platform::textOf(c.value), c.text.value_or("")) << c.what;
    }
}

TEST(ValueTextTest, NumbersFromJsonReadAsWritten) {
    const Value reply = Value::fromJson(R"({"price": 12.5, "count": 3, "id": "0012", "none": null})");
    EXPECT_EQ(platform::textOf(reply["price"]), "12.5");
    EXPECT_EQ(platform::textOf(reply["count"]), "3");
    EXPECT_EQ(platform::textOf(reply["id"]), "0012");  // a text keeps its leading zeros
    // A null member and a missing one read alike here; telling them apart takes has() on the
    // reply.
    EXPECT_EQ(platform::scalarText(reply["none"]), std::nullopt);
    EXPECT_EQ(platform::scalarText(reply["missing"]), std::nullopt);
}

}  // namespace
