// The "common" module against the sample city and against data replaced per test.

#include "StandinFixture.h"

namespace qy::standin::test {
namespace {

using platform::Value;

// Builds a record with its password in clear under "password", unlike the sample users, which
// carry a "passwordHash". The server has to accept both forms, because the tests with replaced
// data log in with records made here.
Value user(const std::string& name, const std::string& password) {
    auto u = Value::dictionary();
    u.set("userName", name);
    u.set("password", password);
    return u;
}

TEST_F(StandinTest, LoginAnswersWhatTheAppReadsForEachKindOfUser) {
    struct Case {
        std::string name, password, success;
        // These flags say whether the optional members "wszfLogin", "jxLogin" and "userinfo" are
        // present in the reply at all, not what they hold. A refused login must carry none of
        // them, so each "0" row has three times false.
        bool wszf, jx, userinfo;
    };
    const std::vector<Case> cases = {
        {"linxiao", "Qy#demo1", "1", true, true, true},
        {"chenmo", "Qy#demo2", "1", true, false, false},
        {"zhouyu", "Qy#demo3", "1", false, false, false},
        {"linxiao", "Qy#demo2", "0", false, false, false},  // another user's password
        {"linxiao", "qy#demo1", "0", false, false, false},  // case matters
        {"nobody", "Qy#demo1", "0", false, false, false},
        {"linxiao", "", "0", false, false, false},
        {"", "", "0", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.password);
        // root() already ends in a slash, so this path holds two in a row, while other requests
        // add none. The server has to route both spellings to the same action.
        auto res = post(root() + "/common/login", {{"userName", c.name}, {"password", c.password}});
        ASSERT_TRUE(res);
        Value r = json(res)["result"];
        EXPECT_EQ(r["success"].stringValue(), c.success);
        EXPECT_FALSE(r["message"].stringValue().empty());
        EXPECT_EQ(r.has("wszfLogin"), c.wszf);
        EXPECT_EQ(r.has("jxLogin"), c.jx);
        EXPECT_EQ(r.has("userinfo"), c.userinfo);
        if (c.wszf) {
            EXPECT_EQ(r["wszfLogin"]["success"].stringValue(), "1");
            EXPECT_FALSE(r["wszfLogin"]["userId"].stringValue().empty());
        }
        if (c.jx) {
            EXPECT_EQ(r["jxLogin"]["loginSuccess"].stringValue(), "Y");
            EXPECT_EQ(r["jxLogin"]["jxWsUrl"].stringValue(), server.webServiceRoot());
            EXPECT_FALSE(r["jxLogin"]["state"]["state"].stringValue().empty());
            EXPECT_TRUE(r["jxLogin"]["stuInfo"].isDict());
            // "userinfo" is checked under the jx flag because the one row with a jx login is also
            // the one with "userinfo". Its "str3" is the student number that links this account to
            // the jx module's data.
            EXPECT_EQ(r["userinfo"]["str3"].stringValue(), "S2024001");
        }
        // Only a successful login opens a session; nothing secret is ever echoed.
        std::string cookie = res->get_header_value("Set-Cookie");
        // rfind with position 0 tests for a prefix. A reply without Set-Cookie gives an empty
        // string, so the left side is false, which is what a "0" row expects.
        EXPECT_EQ(cookie.rfind("JSESSIONID=", 0) == 0, c.success == "1") << cookie;
        // Stored hashes start with "pbkdf2", so finding that text in the body would mean a user
        // record had been copied into the reply.
        EXPECT_EQ(res->body.find("pbkdf2"), std::string::npos);
        // Searching for an empty string succeeds at position 0 in any body, so the rows without a
        // password would fail here if they were not left out.
        if (!c.password.empty()) {
            EXPECT_EQ(res->body.find(c.password), std::string::npos);
        }
    }
}

// Follows one phone number through the whole registration: a code is issued, five attempts are
// refused, one succeeds, a second use of the code fails, and the new account logs in. The order
// matters, since each step relies on the state the earlier ones left in the server.
TEST_F(StandinTest, RegistrationNeedsTheIssuedCodeAndThenLogsIn) {
    std::vector<std::string> logged;
    server.setLog([&](const std::string& line) { logged.push_back(line); });

    Value code = json(post(root() + "/common/getValidateCode", {{"telNo", "13700000009"}}))["result"];
    EXPECT_EQ(code["success"].stringValue(), "1");
    // The code is read from the server's own data, where it is kept under the phone number, and is
    // then compared with the logged line to show that both hold the same one.
    std::string issued = server.data("validateCodes")["13700000009"].stringValue();
    ASSERT_EQ(issued.size(), 6u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "sms: 13700000009 code " + issued);  // the console stands for the phone

    auto registerWith = [&](const std::string& name, const std::string& phone, const std::string& validate) {
        return json(post(root() + "/common/register", {{"userName", name},
                                                       {"password", "n3w-Secret"},
                                                       {"phoneNo", phone},
                                                       {"validateCode", validate}}))["result"];
    };
    // Picks a six-digit code that is certain to differ from the issued one. If the issued code is
    // "000000" the test sends "111111", otherwise "000000", so a chance match cannot make it fail.
    std::string wrong = issued == "000000" ? "111111" : "000000";
    // The braces run all five registrations from left to right before the loop looks at the first
    // answer. Each attempt has a single thing wrong with it, so each refusal can be traced to its
    // own rule.
    for (const auto& refused : {registerWith("newbie", "13700000009", wrong), registerWith("newbie", "13700000009", ""),
                                registerWith("newbie", "13700000008", issued),  // code of another phone
                                registerWith("linxiao", "13700000009", issued),  // name taken
                                registerWith("", "13700000009", issued)}) {
        EXPECT_EQ(refused["success"].stringValue(), "0");
        EXPECT_FALSE(refused["message"].stringValue().empty());
    }
    // Uses the same code that was just sent with three of the refused attempts. It succeeds only
    // if a refusal leaves the code valid; a server that dropped the code at the first attempt
    // would fail here.
    Value ok = registerWith("newbie", "13700000009", issued);
    EXPECT_EQ(ok["success"].stringValue(), "1");
    // The code is used up.
    EXPECT_EQ(registerWith("newbie2", "13700000009", issued)["success"].stringValue(), "0");

    // Logging in with the new password shows that what registration stored can be verified, not
    // merely that a record was added.
    Value login = json(post(root() + "/common/login", {{"userName", "newbie"}, {"password", "n3w-Secret"}}))["result"];
    EXPECT_EQ(login["success"].stringValue(), "1");
    // The stored record keeps a hash only.
    std::string stored = server.data("users").toJson();
    EXPECT_EQ(stored.find("n3w-Secret"), std::string::npos);
    // Without this check the one above would also pass if the new user had never been stored.
    EXPECT_NE(stored.find("newbie"), std::string::npos);

    // An empty form has no "telNo", and that is answered with a refusal instead of a code.
    EXPECT_EQ(json(post(root() + "/common/getValidateCode", {}))["result"]["success"].stringValue(), "0");
}

TEST_F(StandinTest, PasswordRecoveryChecksNameAgainstPhone) {
    struct Case {
        std::string phone, name, success;
    };
    // Name and phone must belong to the same record. The second row has a known name with a
    // different phone, the third the right phone with an unknown name, and both are refused just
    // like a missing phone.
    for (const auto& c : std::vector<Case>{{"13900000001", "linxiao", "1"},
                                           {"13900000002", "linxiao", "0"},
                                           {"13900000001", "nobody", "0"},
                                           {"", "linxiao", "0"}}) {
        SCOPED_TRACE(c.phone + " " + c.name);
        // The app posts this one right under the root (one slash).
        auto res = post(root() + "common/getPassword", {{"telNo", c.phone}, {"userName", c.name}});
        Value r = json(res)["result"];
        EXPECT_EQ(r["success"].stringValue(), c.success);
        EXPECT_FALSE(r["message"].stringValue().empty());
        // This is the password "linxiao" logs in with. Even the successful row must not reveal it
        // in the reply.
        EXPECT_EQ(res->body.find("Qy#demo1"), std::string::npos);
    }
}

TEST_F(StandinTest, DataReplacedPerTestIsServedAtOnce) {
    auto users = Value::array();
    users.append(user("tester", "pw"));
    // setData replaces the whole list instead of adding to it, which is why "linxiao" from the
    // sample data is refused below.
    server.setData("users", users);
    EXPECT_EQ(json(post(root() + "/common/login", {{"userName", "tester"}, {"password", "pw"}}))["result"]["success"]
                  .stringValue(),
              "1");
    EXPECT_EQ(json(post(root() + "/common/login", {{"userName", "linxiao"}, {"password", "Qy#demo1"}}))["result"]
                  ["success"]
                  .stringValue(),
              "0");

    // Changing the caller's value afterwards does not reach the server.
    users.append(user("sneaky", "pw"));
    // The local array now has two entries and the server's still has one, so setData must keep a
    // copy of its own.
    EXPECT_EQ(server.data("users").count(), 1u);
}

TEST_F(StandinTest, NoticeCountListsTheNoticeIdsJoinedByCommas) {
    EXPECT_EQ(json(post(root() + "common/getNoticeNum"))["result"]["ids"].stringValue(), "101,102,103");

    auto notices = Value::array();
    // Ids may be numbers or text in the data. 5, "6" and 7 are mixed here on purpose, and the
    // joined result must still read "5,6,7".
    for (auto id : {Value(5), Value("6"), Value(7)}) {
        auto n = Value::dictionary();
        n.set("id", id);
        n.set("title", "公告" + id.stringValue());
        notices.append(n);
    }
    server.setData("notices", notices);
    EXPECT_EQ(json(post(root() + "common/getNoticeNum"))["result"]["ids"].stringValue(), "5,6,7");

    server.setData("notices", Value::array());
    // With no notices the list is an empty text, without a stray comma.
    EXPECT_EQ(json(post(root() + "common/getNoticeNum"))["result"]["ids"].stringValue(), "");

    // The bus tab's notices strip links each notice as appinterface…#id.
    server.setData("notices", notices);
    auto res = client->Get((root() + "/" + "/common/notices.jsp?fromOs=IOS").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
    // The closing quote is part of the search, so id 5 is not satisfied by a link to a longer id
    // such as 57.
    for (const char* id : {"5", "6", "7"})
        EXPECT_NE(res->body.find(std::string("appinterface://notice#") + id + "\""), std::string::npos) << id;
    EXPECT_NE(res->body.find("<title>"), std::string::npos);
}

TEST_F(StandinTest, VersionCheckAnswersAtTopLevel) {
    // Other actions wrap their answer in "result"; here the members are read straight from the
    // reply.
    Value reply = json(post(root() + "check_update.jsp", {{"os_type", "ios"}}));
    EXPECT_TRUE(reply.has("status"));
    EXPECT_FALSE(reply["version"].stringValue().empty());
    EXPECT_FALSE(reply["versionText"].stringValue().empty());
    EXPECT_EQ(reply["updateUrl"].stringValue(), server.baseUrl() + "/iosinstall/install.html");
    EXPECT_TRUE(reply.has("forceUpdate"));

    auto version = Value::dictionary();
    // The version is text because as a number 1.10 would become 1.1.
    version.set("version", "1.10");
    version.set("versionText", "新版");
    server.setData("version", version);
    reply = json(post(root() + "check_update.jsp", {{"os_type", "ios"}}));
    EXPECT_EQ(reply["version"].stringValue(), "1.10");
    EXPECT_EQ(reply["versionText"].stringValue(), "新版");
    // The replacement record has no "updateUrl", and the reply must leave it out too instead of
    // keeping the address from the sample record.
    EXPECT_FALSE(reply.has("updateUrl"));
}

TEST_F(StandinTest, BusTimesAndTransferPlansHaveTheShapesThePagesRead) {
    Value times = json(post(root() + "common/busQuery", {{"runPathId", "1"}, {"flag", "0"}}))["result"];
    for (const char* member : {"startTime", "endTime", "startTime1", "endTime1", "busInterval", "runFlag"})
        EXPECT_TRUE(times[member].isText()) << member;
    EXPECT_EQ(json(post(root() + "common/busQuery", {{"runPathId", "18"}}))["result"]["runFlag"].stringValue(), "1");
    // An unknown route still gets the usual envelope with "status", but its "result" is null.
    Value unknown = json(post(root() + "common/busQuery", {{"runPathId", "999"}}));
    EXPECT_TRUE(unknown.has("status"));
    EXPECT_TRUE(unknown["result"].isNull());

    Value plans = json(post(root() + "//common/transfer", {{"start", "火车站"}, {"end", "晴屿大学"}}))["result"]["array"];
    // The count is asserted before plans[0] and plans[1] are read. The page tells a direct plan
    // from one with a change by whether "transferstation" is there, so the direct one must not
    // carry it even as an empty text.
    ASSERT_EQ(plans.count(), 2u);
    EXPECT_FALSE(plans[0].has("transferstation"));  // direct
    for (const char* member : {"startstation", "endstation", "transferstation", "startline", "rangeA", "transferline",
                               "rangeB"})
        EXPECT_TRUE(plans[1][member].isText()) << member;
    Value none = json(post(root() + "//common/transfer", {{"start", "晴屿大学"}, {"end", "火车站"}}))["result"];
    // The two stations are swapped here, and no plan is found. The type is checked apart from the
    // count, so a missing member cannot pass for an empty list.
    EXPECT_TRUE(none["array"].isArray());
    EXPECT_EQ(none["array"].count(), 0u);
}

TEST_F(StandinTest, StatisticIsRecordedWithItsFieldsInOrder) {
    Fields event = {{"item", "打开模块"}, {"itemValue", "公交查询"}, {"type", "IOS"}, {"osVersion", "7.100000"},
                    {"model", "iphone5"}};
    Value reply = json(post(root() + "/common/statistic", event));
    EXPECT_TRUE(reply.has("status"));
    // Requests are looked up by action name without leading slashes, however many the posted path
    // had.
    auto seen = server.requestsFor("common/statistic");
    ASSERT_EQ(seen.size(), 1u);
    // Fields keeps pairs in the order they came, so this comparison covers order as well as the
    // decoded Chinese text.
    EXPECT_EQ(seen[0].form, event);
}

}  // namespace
}  // namespace qy::standin::test
