/*
 * Gives PayReturn result texts and addresses directly and checks the outcome it derives, with no
 * run loop, payment client or orders involved. An address must first name the right host, then its
 * query is decoded and read as a result; an in-app text skips those steps and gets an alert as
 * well. A launch address takes the same way as an opened one, but only on a device that runs a
 * single task. The only shared state touched is the current device profile, which the last test
 * changes and restores.
 */
#include <gtest/gtest.h>

#include "pay/AlixPayResult.h"
#include "pay/PayReturn.h"
#include "platform/core/DeviceProfile.h"

using namespace qy;

namespace {

// The plain form is a list of name={value} fields separated by semicolons. The encoded copy below
// has to be changed together with it.
const std::string kPaidPlain = "resultStatus={9000};memo={ok};result={}";
// kPaidPlain percent-encoded as the payment client writes it.
const std::string kPaidQuery = "resultStatus%3D%7B9000%7D%3Bmemo%3D%7Bok%7D%3Bresult%3D%7B%7D";

}  // namespace

TEST(PayReturn, OpenedAddressesByHostAndQuery) {
    struct Case {
        const char* name;
        std::string url;
        PayOutcome::Kind kind;
        // Separates two kinds of error. An address that is not a payment return has no result at
        // all, while a payment return that cannot be read has one with status 0.
        bool hasResult;
        int status;
    };
    using K = PayOutcome::Kind;
    // Decoding is all or nothing. In the "broken escape" and "not UTF-8" cases the query plainly
    // begins with status 9000, yet one bad escape or byte makes the status 0, so a damaged text
    // never counts as paid.
    const Case cases[] = {
        {"paid", "TarnKovaltSchemes://safepay/?" + kPaidQuery, K::Success, true, 9000},
        {"paid, query straight after the host", "TarnKovaltSchemes://safepay?" + kPaidQuery, K::Success, true, 9000},
        {"paid, JSON form",
         "TarnKovaltSchemes://safepay/?%7B%22memo%22%3A%7B%22ResultStatus%22%3A%229000%22%2C%22memo%22%3A%22%22%7D%7D",
         K::Success, true, 9000},
        {"cancelled", "TarnKovaltSchemes://safepay/?resultStatus%3D%7B6001%7D%3Bmemo%3D%7B%7D", K::Error, true, 6001},
        {"host differs in case", "TarnKovaltSchemes://SafePay/?" + kPaidQuery, K::Error, false, 0},
        {"another host", "TarnKovaltSchemes://platformapi/?" + kPaidQuery, K::Error, false, 0},
        {"host only as a path", "TarnKovaltSchemes:safepay/?" + kPaidQuery, K::Error, false, 0},
        {"empty address", "", K::Error, false, 0},
        {"no query", "TarnKovaltSchemes://safepay/", K::Error, true, 0},
        {"empty query", "TarnKovaltSchemes://safepay/?", K::Error, true, 0},
        {"broken escape", "TarnKovaltSchemes://safepay/?resultStatus%3D%7B9000%7D%3", K::Error, true, 0},
        {"bad hex", "TarnKovaltSchemes://safepay/?%zz", K::Error, true, 0},
        {"not UTF-8", "TarnKovaltSchemes://safepay/?resultStatus%3D%7B9000%7D%3Bmemo%3D%7B%FF%7D", K::Error, true, 0},
    };
    for (const auto& c : cases) {
        PayOutcome o = PayReturn::handleOpenURL(c.url);
        EXPECT_EQ(o.kind, c.kind) << c.name;
        EXPECT_EQ(bool(o.result), c.hasResult) << c.name;
        // Without a result there is no status to compare; the 0 in those rows only fills the
        // column.
        if (o.result) {
            EXPECT_EQ(o.result->statusCode(), c.status) << c.name;
        }
        EXPECT_FALSE(o.alertText) << c.name << ": the address road shows no alert";
    }
    // The query is decoded as UTF-8 text.
    auto r = PayReturn::resultForURL("TarnKovaltSchemes://safepay/?resultStatus%3D%7B9000%7D%3Bmemo%3D%7B%E6%88%90%E5%8A%9F%7D");
    ASSERT_TRUE(r);
    // Six escaped bytes make two characters of three bytes each: E6 88 90 is 成 and E5 8A 9F is 功.
    EXPECT_EQ(r->statusMessage(), "成功");
}

TEST(PayReturn, InAppResultAlertsTheStatusThenDecides) {
    struct Case { std::string input; PayOutcome::Kind kind; std::string alert; };
    // The alert is the status number as text, in both the plain and the JSON form. Text that is
    // neither still gives a result, with status 0 and so the alert "0".
    const Case cases[] = {
        {kPaidPlain, PayOutcome::Kind::Success, "9000"},
        {R"({"memo":{"ResultStatus":"6001","memo":"取消"}})", PayOutcome::Kind::Error, "6001"},
        {"resultStatus={4000};memo={};result={}", PayOutcome::Kind::Error, "4000"},
        {"garbage", PayOutcome::Kind::Error, "0"},
    };
    for (const auto& c : cases) {
        PayOutcome o = PayReturn::handleInAppResult(c.input);
        EXPECT_EQ(o.kind, c.kind) << c.input;
        ASSERT_TRUE(o.result) << c.input;
        // An outcome without an alert fails here too, since an empty optional equals no string.
        EXPECT_EQ(o.alertText, c.alert) << c.input;
    }
    EXPECT_EQ(PayReturn::handleInAppResult("garbage").result->statusMessage(), "未知错误。");
    // These are C strings, so STREQ compares their characters; EXPECT_EQ would compare pointers.
    EXPECT_STREQ(PayReturn::kAlertTitle, "晴屿畅途");
    EXPECT_STREQ(PayReturn::kAlertButton, "取消");
}

TEST(PayOutcome, EachRoadGivesWhatTheOrdersActOn) {
    const PayOutcome paid = PayReturn::handleOpenURL("TarnKovaltSchemes://safepay/?" + kPaidQuery);
    EXPECT_EQ(paid.kind, PayOutcome::Kind::Success);
    ASSERT_TRUE(paid.result);
    EXPECT_EQ(paid.result->statusCode(), 9000);
    EXPECT_FALSE(paid.alertText) << "the address road has no alert";
    // Not a payment return: an error without a result, which acts on no order.
    const PayOutcome other = PayReturn::handleOpenURL("TarnKovaltSchemes://SafePay/?" + kPaidQuery);
    EXPECT_EQ(other.kind, PayOutcome::Kind::Error);
    // The missing result is what tells this error from the cancelled payment below. The orders can
    // apply a cancelled result to the payment that is out, but must leave everything alone here.
    EXPECT_FALSE(other.result);
    const PayOutcome cancelled = PayReturn::handleInAppResult("resultStatus={6001};memo={};result={}");
    EXPECT_EQ(cancelled.kind, PayOutcome::Kind::Error);
    ASSERT_TRUE(cancelled.result);
    EXPECT_EQ(cancelled.result->statusCode(), 6001);
    EXPECT_EQ(cancelled.result->tradeNumber(), "") << "a result that is not paid names no order";
}

TEST(PayReturn, SingleTaskDevicesAndTheirLaunchAddress) {
    struct Case { double version; const char* machine; bool single; };
    // Either the system version or the model can decide. 3.1 makes an iPhone single-task and 4.0
    // does not, while the first two iPod models stay single-task even at 4.2.
    const Case cases[] = {
        {3.1, "iPhone2,1", true}, {4.0, "iPhone3,1", false}, {8.4, "iPhone6,2", false},
        {4.2, "iPod1,1", true},   {4.2, "iPod2,1", true},    {6.1, "iPod4,1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PayReturn::isSingleTask(c.version, c.machine), c.single) << c.machine;

    const std::string url = "TarnKovaltSchemes://safepay/?" + kPaidQuery;
    EXPECT_EQ(PayReturn::handleLaunchURL(url, false).kind, PayOutcome::Kind::Nothing);
    EXPECT_EQ(PayReturn::handleLaunchURL("", true).kind, PayOutcome::Kind::Nothing);
    EXPECT_EQ(PayReturn::handleLaunchURL(url, true).kind, PayOutcome::Kind::Success);

    // From the launch options, on the device the app runs on.
    auto options = platform::Value::dictionary({{"UIApplicationLaunchOptionsURLKey", url}});
    EXPECT_EQ(PayReturn::handleLaunchOptions(options).kind, PayOutcome::Kind::Nothing);  // the default phone multitasks
    platform::DeviceProfile old = platform::DeviceProfile::current();
    // Only the model changes in the copy and the version stays, so the different answer below
    // comes from the model alone.
    platform::DeviceProfile ipod = old;
    ipod.machine = "iPod2,1";
    platform::DeviceProfile::setCurrent(ipod);
    EXPECT_TRUE(PayReturn::isSingleTask());
    EXPECT_EQ(PayReturn::handleLaunchOptions(options).kind, PayOutcome::Kind::Success);
    EXPECT_EQ(PayReturn::handleLaunchOptions(platform::Value()).kind, PayOutcome::Kind::Nothing);
    // The profile is shared by the whole process, so later tests would otherwise run as an iPod.
    // The checks since the change are EXPECTs for the same reason: a failing ASSERT would return
    // before this line.
    platform::DeviceProfile::setCurrent(old);
}
