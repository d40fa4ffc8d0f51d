/*
 * Checks how Value shares containers, converts scalars, reads and writes JSON, and refuses writes
 * once made read-only. A container handle points at shared contents, so a change through one
 * handle shows in the others unless copy() or deepCopy() came between. Missing members and wrong
 * types read as none instead of failing, which lets lookups be chained.
 */
#include <gtest/gtest.h>

#include "platform/core/Value.h"

using platform::Value;

TEST(Value, ContainersAreSharedWithIdentity) {
    Value reply = Value::fromJson(R"({"result":{"lines":[1,2]},"status":"ok"})");
    Value lines = reply["result"]["lines"];
    Value again = reply["result"]["lines"];
    lines.append(3);
    EXPECT_EQ(again.count(), 3u);
    EXPECT_TRUE(lines.sameObject(again));
    Value copy = lines.copy();
    copy.append(4);
    EXPECT_EQ(lines.count(), 3u);
    EXPECT_FALSE(copy.sameObject(lines));
}

TEST(Value, ReadingsOfNoneAndWrongTypes) {
    Value none;
    EXPECT_EQ(none.description(), "(null)");
    EXPECT_TRUE(none["a"]["b"].isNull());
    EXPECT_TRUE(Value("text")["a"].isNull());
    EXPECT_TRUE(Value::array()[5].isNull());
    // Text is read as far as it makes a number: leading blanks are skipped, and "42abc" gives 42.
    // Whole numbers are cut towards zero, so -7.5 gives -7, not -8.
    struct Case { Value v; int64_t i; double d; };
    for (const Case& c : {Case{Value("42abc"), 42, 42}, Case{Value("  -7.5"), -7, -7.5}, Case{Value("x1"), 0, 0},
                          Case{Value(3.9), 3, 3.9}, Case{Value(true), 1, 1}, Case{Value(), 0, 0}}) {
        EXPECT_EQ(c.v.intValue(), c.i) << c.v.description();
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d) << c.v.description();
    }
}

TEST(Value, JsonRoundTripKeepsOrderAndRejectsBadText) {
    std::string text = R"({"z":1,"a":[true,null,"é"],"m":{"k":2.5}})";
    Value v = Value::fromJson(text);
    ASSERT_TRUE(v.isDict());
    // The keys are out of alphabetical order, so a sorting container would fail here.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(v.toJson(), text);
    for (const char* bad : {"", "{", "[1,]", "nul", "{\"a\":}", "\xff\xfe"}) {
        std::string err;
        EXPECT_TRUE(Value::fromJson(bad, &err).isNull()) << bad;
        // The error text is needed to tell bad input from a valid null, as both return none.
        EXPECT_FALSE(err.empty()) << bad;
    }
    // A parser that went one call deeper for each bracket without a limit could exhaust the stack
    // here.
    std::string deep(100000, '[');
    EXPECT_TRUE(Value::fromJson(deep).isNull());
}

TEST(Value, JsonNullMembersAreKept) {
    // a reply whose "status" is null still holds the member
    Value v = Value::fromJson(R"({"status":null,"result":{"a":null}})");
    EXPECT_TRUE(v.has("status"));
    EXPECT_TRUE(v["status"].isNull());
    EXPECT_TRUE(v["result"].has("a"));
    EXPECT_EQ(v.toJson(), R"({"status":null,"result":{"a":null}})");
    v.set("status", Value());  // setting none in code still removes
    EXPECT_FALSE(v.has("status"));
}

TEST(Value, AReadOnlyContainerRefusesEveryWriteAtEveryLevel) {
    Value reply = Value::fromJson(R"({"status": 0, "result": [{"name": "b"}, {"name": "a"}], "meta": {"n": 2}})");
    const std::string before = reply.toJson();
    reply.makeReadOnly();
    // Making it read-only twice is harmless.
    reply.makeReadOnly();

    // Handles to the inner containers, so writes that do not pass through reply are tried as well.
    Value rows = reply["result"];
    Value row = rows[0];
    Value meta = reply["meta"];
    reply.set("status", 1);
    reply.setKeepingNull("extra", Value());
    reply.remove("meta");
    rows.append(Value("c"));
    rows.insert(0, Value("c"));
    rows.setAt(0, Value("c"));
    rows.removeAt(1);
    rows.clear();
    row.set("name", "z");
    meta.clear();
    EXPECT_EQ(reply.toJson(), before);
    EXPECT_TRUE(row.isReadOnly());
    EXPECT_FALSE(Value(3).isReadOnly());

    // copy() is one level: the new list is writable, the rows in it are the shared ones
    Value sorted = rows.copy();
    EXPECT_FALSE(sorted.isReadOnly());
    // Both rows are taken from the untouched list, so the first assignment does not lose the row
    // the second one needs.
    sorted.setAt(0, rows[1]);
    sorted.setAt(1, rows[0]);
    EXPECT_EQ(sorted[0]["name"].text(), "a");
    EXPECT_TRUE(sorted[0].isReadOnly());
    // deepCopy() is writable all the way down
    Value mine = reply.deepCopy();
    mine["result"][0].set("name", "z");
    EXPECT_EQ(mine["result"][0]["name"].text(), "z");
    EXPECT_EQ(reply.toJson(), before);
}
