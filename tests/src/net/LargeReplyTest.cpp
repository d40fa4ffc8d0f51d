// Large replies through the service layer: parsed before the main loop gets them, and refused
// when they hold more than any reply the services send.

#include <gtest/gtest.h>

#include <chrono>

#include "ServiceTestSupport.h"
#include "net/HttpService.h"
#include "net/HttpServiceResponse.h"
#include "platform/core/RunLoop.h"

namespace servicetest {
namespace {

using platform::RunLoop;

class LargeReplyTest : public ServiceLayerTest {
protected:
    // The line search answering `rows` tiny rows: a parse of many values in few bytes. (A
    // list query, as large replies are: a commit would go out on a connection of its own.)
    static void installRows() {
        server().addAction("bus", "allStationOfRPName", [](const qy::standin::Request& r) {
            auto rows = Value::array();
            const int n = std::stoi(r.field("rows"));
            for (int i = 0; i < n; ++i) rows.append(Value::dictionary({{"id", i}, {"n", "x"}}));
            return Value::dictionary({{"lines", rows}});
        });
    }
    Event post(int rows) {
        auto page = std::make_shared<JsonErrorPage>("list", log);
        qy::HttpService().asyncPostService(root() + "/bus/allStationOfRPName", Value::dictionary({{"rows", std::to_string(rows)}}), page);
        EXPECT_TRUE(waitForEvents(1));
        return log->empty() ? Event{} : log->back();
    }
};

TEST_F(LargeReplyTest, ALargeReplyIsParsedBeforeTheMainLoopGetsIt) {
    installRows();
    constexpr int kRows = 30000;  // some 600 kB: far above what is decoded on the main loop
    RunLoop::main().clearTaskTimes();
    const Event e = post(kRows);
    const double longest = RunLoop::main().taskTimes().max();
    ASSERT_EQ(e.kind, "json");
    ASSERT_EQ(e.json["result"]["lines"].count(), size_t(kRows));

    // what the same parse costs here, on this thread
    const std::string text = e.json.toJson();
    const auto start = std::chrono::steady_clock::now();
    const Value again = qy::HttpServiceResponse::parseReply(text, nullptr);
    const double parse = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(again["result"]["lines"].count(), size_t(kRows));
    EXPECT_LT(longest, parse / 3) << "longest main-loop task " << longest * 1e3 << " ms, the parse " << parse * 1e3
                                  << " ms";
}

TEST_F(LargeReplyTest, AReplyOfMoreValuesThanAnyServiceSendsIsNotJson) {
    struct Case {
        std::string text;
        bool json;
    };
    auto objects = [](int n) {
        std::string s = "{}";
        for (int i = 1; i < n; ++i) s += ",{}";
        return s;
    };
    const Case cases[] = {
        {"[" + objects(200000) + "]", true},
        {"[" + objects(250001) + "]", false},
        {"[\"" + objects(300000) + "\"]", true},  // commas in a text are not values
    };
    for (const auto& c : cases) {
        std::string why;
        const Value v = qy::HttpServiceResponse::parseReply(c.text, &why);
        EXPECT_EQ(!v.isNull(), c.json) << c.text.substr(0, 20) << ": " << why;
        if (!c.json) { EXPECT_EQ(why, "reply holds too many values"); }
    }
}

}  // namespace
}  // namespace servicetest
