// Request identity of the reply cache, and the reply envelope.

#include <gtest/gtest.h>

#include <unordered_map>

#include "net/DataAskKey.h"
#include "net/ServiceResponse.h"

namespace {

using platform::Value;
using qy::DataAskKey;

// Checks when two keys count as the same request and which replies are taken as an envelope. Key
// tests build their keys here from a full URL and a list of parameters, then compare them
// directly, through a hash table, or after a copy; initWithAction, which joins a base and an
// action, has a test of its own. The envelope tests parse a reply and compare each accessor with
// the field in the JSON itself.
std::shared_ptr<DataAskKey> key(const std::string& url, const std::vector<std::pair<std::string, Value>>& params) {
    auto k = std::make_shared<DataAskKey>();
    k->setAction(url);
    for (const auto& [name, value] : params) k->setParam(name, value);
    return k;
}

TEST(DataAskKey, EqualityAndHashFollowUrlAndParameters) {
    // The double slash is deliberate: URLs compare as plain text, so the case that writes the same
    // path with a single slash is another key.
    const std::string url = "http://h:8080/KovaltWebService//bus/searchSSR";
    struct Case {
        const char* what;
        std::shared_ptr<DataAskKey> a, b;
        bool equal;
    } cases[] = {
        {"same parameters in another order", key(url, {{"a", "1"}, {"b", "2"}, {"c", "3"}}),
         key(url, {{"c", "3"}, {"a", "1"}, {"b", "2"}}), true},
        {"values compare as text", key(url, {{"n", 7}}), key(url, {{"n", "7"}}), true},
        {"no dictionary equals an empty one", key(url, {}),
         [&] { auto k = key(url, {}); k->setParams(Value::dictionary()); return k; }(), true},
        {"one value differs", key(url, {{"a", "1"}, {"b", "2"}}), key(url, {{"a", "1"}, {"b", "3"}}), false},
        {"one parameter missing", key(url, {{"a", "1"}, {"b", "2"}}), key(url, {{"a", "1"}}), false},
        {"same count, other names", key(url, {{"a", "1"}}), key(url, {{"b", "1"}}), false},
        {"slashes count", key(url, {{"a", "1"}}), key("http://h:8080/KovaltWebService/bus/searchSSR", {{"a", "1"}}), false},
        {"name and value swapped", key(url, {{"a", "b"}}), key(url, {{"b", "a"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared from both sides, because a check that only looks up its own parameters in the
        // other key would pass from the smaller side: {a=1} is contained in {a=1, b=2}.
        EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
        EXPECT_EQ(c.b->isEqual(*c.a), c.equal);
        if (c.equal) {
            // Asked only of equal keys. Unequal keys may share a hash, but equal ones with
            // different hashes would be lost in a hash table.
            EXPECT_EQ(c.a->hash(), c.b->hash());
        }
    }
}

TEST(DataAskKey, KeysADictionaryWhateverTheParameterOrder) {
    std::unordered_map<DataAskKey, int> table;
    table[*key("u", {{"x", "1"}, {"y", "2"}})] = 1;
    table[*key("u", {{"y", "2"}, {"x", "1"}})] = 2;
    table[*key("u", {{"y", "2"}})] = 3;
    // The second line found the entry of the first and overwrote its 1 with 2; y alone makes the
    // other entry.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table[*key("u", {{"x", "1"}, {"y", "2"}})], 2);
}

TEST(DataAskKey, MadeFromActionAndBaseWithNoneGivingNone) {
    auto k = DataAskKey::initWithAction("searchSSR", "http://h/KovaltWebService//bus");
    ASSERT_TRUE(k);
    // One slash is put between base and action, and the double slash already in the base is left
    // as it is.
    EXPECT_EQ(*k->action(), "http://h/KovaltWebService//bus/searchSSR");
    EXPECT_TRUE(k->params().isNull());
    EXPECT_FALSE(DataAskKey::initWithAction(std::nullopt, "http://h/"));
    EXPECT_FALSE(DataAskKey::initWithAction("a", std::nullopt));

    // A none value is ignored; two keys without URLs are equal.
    k->setParam("gone", Value());
    // Setting a none value does not even create the dictionary, so the parameters are still none.
    EXPECT_TRUE(k->params().isNull());
    EXPECT_TRUE(DataAskKey().isEqual(DataAskKey()));
    EXPECT_FALSE(DataAskKey().isEqual(*k));
}

TEST(DataAskKey, ACopyHasItsOwnParametersSoChangesToEitherStayThere) {
    auto k = key("u1", {{"a", "1"}});
    k->setParam("list", Value::array({Value("x")}));
    auto copy = k->copy();
    EXPECT_FALSE(copy->params().sameObject(k->params()));
    EXPECT_TRUE(copy->isEqual(*k));
    EXPECT_EQ(copy->hash(), k->hash());
    // Setting in place, re-aiming, or changing a container inside: the copy keeps what it had.
    k->setParam("a", "2");
    // Changes the list inside the parameters, not the dictionary. With a shallow copy both keys
    // would share that list and the copy would count 2 instead of 1.
    k->params()["list"].append(Value("y"));
    k->setAction("u2");
    EXPECT_EQ(*copy->action(), "u1");
    EXPECT_EQ(copy->params()["a"].text(), "1");
    EXPECT_EQ(copy->params()["list"].count(), 1u);
    DataAskKey assigned;
    // Assignment has to separate the parameters just as copy() does: b, set on the source
    // afterwards, must not appear in the assigned key.
    assigned = *copy;
    copy->setParam("b", "3");
    EXPECT_FALSE(assigned.params().has("b"));
}

TEST(ServiceResponse, EnvelopeOnlyForAnObjectHoldingStatus) {
    struct Case {
        const char* reply;
        bool envelope;
    } cases[] = {
        {R"({"status":"200","result":{"success":"1"},"error":"","errorCode":"0"})", true},
        {R"({"status":"ok"})", true},
        {R"({"result":[1,2]})", false},
        {R"([])", false},
        {R"([{"status":"1"}])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Value json = Value::fromJson(c.reply);
        auto r = qy::ServiceResponse::initWithJson(json);
        // Only the outermost value decides: an array whose first element has a status is no
        // envelope. The status may be any text, such as "ok".
        ASSERT_EQ(bool(r), c.envelope);
        if (!r) continue;
        EXPECT_TRUE(r->json().sameObject(json));
        // For {"status":"ok"} the other fields are absent; the accessors must then give what a
        // lookup in the JSON gives.
        EXPECT_EQ(r->result(), json["result"]);
        EXPECT_EQ(r->state(), json["status"]);
        EXPECT_EQ(r->error(), json["error"]);
        EXPECT_EQ(r->errorCode(), json["errorCode"]);
    }
    EXPECT_FALSE(qy::ServiceResponse::initWithJson(Value()));

    // The result is the reply's own object, not a copy.
    Value json = Value::fromJson(R"({"status":"1","result":{"list":[]}})");
    auto r = qy::ServiceResponse::initWithJson(json);
    ASSERT_TRUE(r);
    // A change made through result() would therefore be seen in the reply, and the other way
    // round.
    EXPECT_TRUE(r->result().sameObject(json["result"]));
}

}  // namespace
