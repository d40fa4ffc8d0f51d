// Form and cookie parsing, password hashes and the data directory of the stand-in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "standin/Forms.h"
#include "standin/Passwords.h"
#include "standin/StandinData.h"
#include "standin/StandinServer.h"

namespace qy::standin::test {
namespace {

using platform::Value;

TEST(StandinForms, UrlEncodedBodiesKeepOrderAndDecodeUtf8) {
    struct Case {
        std::string text;
        Fields expected;
    };
    // Pairs are split before they are decoded: in "x=a%3D1%26b" the escaped "=" and "&" end up
    // inside the value "a=1&b". An empty piece between two "&" is dropped, a name without "=" gets
    // an empty value, repeated names are all kept, and a broken escape such as "%zz" stays as
    // written.
    const std::vector<Case> cases = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
        {"name=%E6%99%B4%E5%B1%BF+%E7%95%85%E9%80%94", {{"name", "晴屿 畅途"}}},
        {"plain=晴屿", {{"plain", "晴屿"}}},
        {"x=a%3D1%26b&&flag&empty=", {{"x", "a=1&b"}, {"flag", ""}, {"empty", ""}}},
        {"bad=%zz%4&tail=%", {{"bad", "%zz%4"}, {"tail", "%"}}},
        {"%41%42=%43", {{"AB", "C"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseUrlEncoded(c.text), c.expected) << c.text;
    // Unlike the form parser, percentDecode leaves "+" alone, since in a path it is an ordinary
    // character and not a space.
    EXPECT_EQ(percentDecode("/a+b/%E7%AB%99"), "/a+b/站");
}

TEST(StandinForms, CookieHeadersAndHtmlEscaping) {
    // Only the first "=" separates name from value, so "x=1=2" gives "1=2". Spaces around a piece
    // and quotes around a value are removed.
    EXPECT_EQ(parseCookieHeader("JSESSIONID=AB12; theme=\"dark\";  lone ; x=1=2"),
              (Fields{{"JSESSIONID", "AB12"}, {"theme", "dark"}, {"lone", ""}, {"x", "1=2"}}));
    EXPECT_TRUE(parseCookieHeader("").empty());
    // The "&" has to be escaped before or together with the others; done last, it would turn
    // "&lt;" into "&amp;lt;".
    EXPECT_EQ(htmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(StandinPasswords, HashesVerifyOnlyTheirOwnPassword) {
    std::string hash = hashPassword("Qy#demo1");
    EXPECT_EQ(hash.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(hash.find("Qy#demo1"), std::string::npos);
    // Two hashes of one password differ, so records cannot be compared as text; verifyPassword has
    // to take the salt from the stored hash.
    EXPECT_NE(hash, hashPassword("Qy#demo1"));  // salted
    EXPECT_TRUE(verifyPassword("Qy#demo1", hash));
    EXPECT_FALSE(verifyPassword("Qy#demo2", hash));
    EXPECT_FALSE(verifyPassword("", hash));
    EXPECT_TRUE(verifyPassword("", hashPassword("")));
    // Malformed records must be refused without a crash or a long computation: missing parts,
    // digits that are not hex, an odd digit, another scheme, and round counts that are zero,
    // negative or huge. An empty digest matters most, because comparing zero bytes would accept
    // every password.
    for (const std::string bad : {"", "Qy#demo1", "pbkdf2-sha256$", "pbkdf2-sha256$10$zz$00",
                                  "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$-5$00$00", "pbkdf2-sha256$99999999$00$00",
                                  "pbkdf2-sha256$10$00$", "pbkdf2-sha256$10$00$0", "md5$10$00$00"})
        EXPECT_FALSE(verifyPassword("Qy#demo1", bad)) << bad;
}

TEST(StandinSampleData, SampleFilesLoadAndHoldNoClearPasswords) {
    StandinData data;
    std::string error;
    ASSERT_TRUE(data.loadDir(QY_STANDIN_DATA, &error)) << error;
    for (const char* name : {"users", "notices", "version", "bus", "pages"}) EXPECT_FALSE(data.get(name).isNull()) << name;
    const Value users = data.get("users");  // items() refers into it
    ASSERT_EQ(users.count(), 3u);
    for (const auto& user : users.items()) {
        EXPECT_FALSE(user.has("password"));
        // The test does not fix which user has which password, so a hash matching one of the three
        // is enough.
        EXPECT_TRUE(verifyPassword("Qy#demo1", user["passwordHash"].stringValue()) ||
                    verifyPassword("Qy#demo2", user["passwordHash"].stringValue()) ||
                    verifyPassword("Qy#demo3", user["passwordHash"].stringValue()))
            << user["userName"].stringValue();
    }
}

// Gives each test a temporary directory of its own. The test's name is part of the path, so two
// tests of this fixture do not see each other's files, and everything beneath it is removed
// afterwards.
class StandinDataDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("standin-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the test loads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
};

TEST_F(StandinDataDir, ABadFileIsNamedAndKeepsTheEarlierContent) {
    StandinData data;
    data.set("version", Value::dictionary({{"version", "1.0"}}));
    write("version.json", "{\"version\": ");
    write("notices.json", "[{\"id\": \"9\"}]");
    write("notes.txt", "ignored");
    std::string error;
    // One bad file makes the whole call return false, yet loading goes on: "notices" is taken in,
    // while "version" keeps the value set before.
    EXPECT_FALSE(data.loadDir(dir.string(), &error));
    EXPECT_NE(error.find("version.json"), std::string::npos);
    EXPECT_EQ(data.get("version")["version"].stringValue(), "1.0");
    EXPECT_EQ(data.get("notices")[0]["id"].stringValue(), "9");
    // "notes.txt" leaves no entry, as only the JSON files count.
    EXPECT_EQ(data.names(), (std::vector<std::string>{"notices", "version"}));
    EXPECT_FALSE(data.loadDir((dir / "missing").string(), &error));
}

TEST_F(StandinDataDir, AServerStartedOnAnotherDirectoryServesOnlyThatData) {
    write("notices.json", "[{\"id\": \"42\", \"title\": \"t\"}]");
    StandinServer server(dir.string());
    // The sample users are absent, so the given directory replaces the sample data instead of
    // adding to it.
    EXPECT_TRUE(server.data("users").isNull());
    EXPECT_EQ(server.data("notices")[0]["id"].stringValue(), "42");
    // A later directory is laid over what is loaded.
    auto other = dir / "more";
    std::filesystem::create_directories(other);
    std::ofstream(other / "version.json") << "{\"version\": \"3.0\"}";
    EXPECT_TRUE(server.loadDataDir(other.string()));
    EXPECT_EQ(server.data("version")["version"].stringValue(), "3.0");
    // The second directory has no notices file, so the notices loaded first remain.
    EXPECT_EQ(server.data("notices")[0]["id"].stringValue(), "42");
}

TEST(StandinExpand, AddressesAreFilledInEveryText) {
    // The braces matter: with std::string() this line would declare a function instead of a
    // server.
    StandinServer server(std::string{});
    // Port 0 lets the system choose a free one. The server is started before expanding because the
    // addresses filled in contain that port.
    ASSERT_TRUE(server.start(0));
    auto v = Value::dictionary();
    v.set("a", "${webServiceRoot}jx/pay.jsp");
    // Covers two placeholders in one text and a number beside it, which must come through as a
    // number.
    v.set("list", Value::array({Value("${baseUrl}/x ${baseUrl}/y"), Value(3)}));
    Value out = server.expand(v);
    EXPECT_EQ(out["a"].stringValue(), server.webServiceRoot() + "jx/pay.jsp");
    EXPECT_EQ(out["list"][0].stringValue(), server.baseUrl() + "/x " + server.baseUrl() + "/y");
    EXPECT_EQ(out["list"][1].intValue(), 3);
    EXPECT_EQ(v["a"].stringValue(), "${webServiceRoot}jx/pay.jsp");  // the input is untouched
}

}  // namespace
}  // namespace qy::standin::test
