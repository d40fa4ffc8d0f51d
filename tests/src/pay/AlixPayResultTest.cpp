#include <gtest/gtest.h>

#include <optional>

#include "pay/AlixPayResult.h"
#include "pay/PayReturn.h"

using namespace qy;

namespace {

using Opt = std::optional<std::string>;

struct Expected {
    const char* name;
    std::string input;
    int status;
    std::string message;
    Opt resultString;
    Opt signType;
    Opt signString;
};

void check(const Expected& e) {
    auto r = AlixPayResult::initWithString(e.input);
    ASSERT_TRUE(r) << e.name;
    EXPECT_EQ(r->statusCode(), e.status) << e.name;
    EXPECT_EQ(r->statusMessage(), e.message) << e.name;
    EXPECT_EQ(r->resultString(), e.resultString) << e.name;
    EXPECT_EQ(r->signType(), e.signType) << e.name;
    EXPECT_EQ(r->signString(), e.signString) << e.name;
}

const std::string kOrder = R"(partner="2088"&out_trade_no="T1"&success="true")";

}  // namespace

// The JSON form: sign_type comes before sign inside the result text.
TEST(AlixPayResult, JsonForm) {
    const Expected cases[] = {
        {"paid with sign markers",
         R"({"memo":{"ResultStatus":"9000","memo":"支付成功","result":"partner=\"2088\"&out_trade_no=\"T1\"&success=\"true\"&sign_type=\"RSA\"&sign=\"ab+/c=\""}})",
         9000, "支付成功", kOrder, "RSA", "ab+/c="},
        {"paid, sign field name in upper case",
         R"({"memo":{"ResultStatus":"9000","memo":"","result":"a=\"1\"&sign_type=\"RSA\"&SIGN=\"xyz\""}})",
         9000, "", "a=\"1\"", "RSA", "xyz"},
        {"paid without sign markers",
         R"({"memo":{"ResultStatus":"9000","memo":"ok","result":"a=\"1\""}})", 9000, "ok", {}, {}, {}},
        {"paid, empty sign type stops after the result string",
         R"({"memo":{"ResultStatus":"9000","memo":"ok","result":"a=\"1\"&sign_type=\"\"&sign=\"x\""}})",
         9000, "ok", "a=\"1\"", {}, {}},
        {"paid, sign type without sign",
         R"({"memo":{"ResultStatus":"9000","memo":"ok","result":"a=\"1\"&sign_type=\"RSA\""}})",
         9000, "ok", "a=\"1\"", "RSA", {}},
        {"paid, unterminated sign",
         R"({"memo":{"ResultStatus":"9000","memo":"ok","result":"a=\"1\"&sign_type=\"RSA\"&sign=\"abc"}})",
         9000, "ok", "a=\"1\"", "RSA", {}},
        {"paid, status as a number", R"({"memo":{"ResultStatus":9000,"memo":"ok"}})", 9000, "ok", {}, {}, {}},
        {"cancelled: the result is not read",
         R"({"memo":{"ResultStatus":"6001","memo":"用户取消","result":"a=\"1\"&sign_type=\"RSA\"&sign=\"x\""}})",
         6001, "用户取消", {}, {}, {}},
        {"failed", R"({"memo":{"ResultStatus":"4000","memo":"失败","result":""}})", 4000, "失败", {}, {}, {}},
        {"status text with trailing junk", R"({"memo":{"ResultStatus":"4000x","memo":"m"}})", 4000, "m", {}, {}, {}},
        {"status not a number", R"({"memo":{"ResultStatus":"abc","memo":"m"}})", 0, "m", {}, {}, {}},
        {"memo not an object", R"({"memo":"9000"})", 0, "未知错误。", {}, {}, {}},
        {"no memo", R"({"ResultStatus":"9000"})", 0, "未知错误。", {}, {}, {}},
        {"a JSON array", R"([1,2,3])", 0, "未知错误。", {}, {}, {}},
        {"a JSON number", "9000", 0, "未知错误。", {}, {}, {}},
    };
    for (const auto& e : cases) check(e);
}

// The plain form: sign comes before sign_type inside the result text.
TEST(AlixPayResult, PlainForm) {
    const Expected cases[] = {
        {"paid with sign markers",
         R"(resultStatus={9000};memo={支付成功};result={partner="2088"&out_trade_no="T1"&success="true"&sign="ab+/c="&sign_type="RSA"})",
         9000, "支付成功", kOrder, "RSA", "ab+/c="},
        {"paid, empty sections", "resultStatus={9000};memo={};result={}", 9000, "", {}, {}, {}},
        {"sections in another order", "memo={m};result={};resultStatus={6001}", 6001, "m", {}, {}, {}},
        {"a } inside the memo stays", "resultStatus={4000};memo={a}b};result={}", 4000, "a}b", {}, {}, {}},
        {"an = inside a value stays", "resultStatus={9000};memo={a=b};result={}", 9000, "a=b", {}, {}, {}},
        {"unknown keys are ignored", "foo={1};resultStatus={6001};memo={x}", 6001, "x", {}, {}, {}},
        {"sign fields in the JSON order: sign stays none",
         R"(resultStatus={9000};memo={};result={a="1"&sign_type="RSA"&sign="xyz"})", 9000, "",
         R"(a="1"&sign_type="RSA")", "RSA", {}},
        {"sign type without a sign field", R"(resultStatus={9000};memo={};result={a="1"&sign_type="RSA"})", 9000, "",
         {}, "RSA", {}},
        {"unterminated sign type", R"(resultStatus={9000};memo={};result={a="1"&sign="x"&sign_type="RSA})", 9000, "",
         {}, {}, {}},
        {"not a result string", "hello", 0, "未知错误。", {}, {}, {}},
        {"empty", "", 0, "未知错误。", {}, {}, {}},
        {"a lone =", "=", 0, "未知错误。", {}, {}, {}},
        {"unclosed section", "resultStatus={9000", 0, "未知错误。", {}, {}, {}},
        {"braces only", "}}{{;;==", 0, "未知错误。", {}, {}, {}},
    };
    for (const auto& e : cases) check(e);
}

TEST(AlixPayResult, DescriptionListsStatusMessageAndSignFields) {
    auto r = AlixPayResult::initWithString(R"(resultStatus={9000};memo={ok};result={a="1"&sign="S"&sign_type="RSA"})");
    EXPECT_EQ(r->description(), "statusCode=9000\nstatusMessage=ok\nsignType=RSA\nsignString=S\n");
    EXPECT_EQ(AlixPayResult::initWithString("x")->description(),
              "statusCode=0\nstatusMessage=未知错误。\nsignType=(null)\nsignString=(null)\n");
}

// Result strings come from outside: fragments of both forms shuffled together must parse to
// some result without reading out of bounds (run under the sanitizers).
TEST(AlixPayResult, ShuffledFragmentsOfResultStringsNeverBreakTheParser) {
    const char* fragments[] = {"resultStatus=", "memo=", "result=", "{", "}", ";", "=", "\"", "&sign_type=\"",
                            "&sign=\"", "sign=\"", "SIGN=\"", "RSA", "9000", "{\"memo\":", "\"ResultStatus\":",
                            "}}", "%", "晴", "\xff"};
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7fff; };
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        int n = int(next() % 12);
        for (int i = 0; i < n; ++i) s += fragments[next() % (sizeof(fragments) / sizeof(fragments[0]))];
        auto r = AlixPayResult::initWithString(s);
        ASSERT_TRUE(r) << s;
        EXPECT_FALSE(r->description().empty());
        // Through the opened-address road as well.
        qy::PayReturn::handleOpenURL("TarnKovaltSchemes://safepay/?" + s);
    }
}
