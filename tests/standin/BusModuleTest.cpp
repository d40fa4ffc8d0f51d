// The "bus" module against the sample city: both directions of a line, moving buses,
// searches by line and station name, stations near a point, and a fault on one direction.

#include <set>

#include "StandinFixture.h"

namespace qy::standin::test {
namespace {

using platform::Value;

class BusModuleTest : public StandinTest {
protected:
    // Posts a form to one bus action and unwraps the "result" member of the reply. The check on
    // the reply is an EXPECT because an ASSERT only works in functions that return void.
    Value result(const std::string& action, const Fields& form) {
        auto res = post(root() + "/bus/" + action, form);
        EXPECT_TRUE(res);
        return json(res)["result"];
    }
    std::vector<std::string> names(const Value& stations) {
        std::vector<std::string> out;
        for (const auto& s : stations.items()) out.push_back(s["busStationName"].stringValue());
        return out;
    }
};

TEST_F(BusModuleTest, LinesHaveBothDirectionsWithTheirOwnStationsAndAgreeWithTheTransfers) {
    Value one = result("searchSSR", {{"rpId", "1"}});
    ASSERT_EQ(one["shangxing"].count(), 10u);
    ASSERT_EQ(one["xiaxing"].count(), 10u);
    EXPECT_EQ(one["roundRunPath"].stringValue(), "1");
    auto up = names(one["shangxing"]);
    EXPECT_EQ(up.front(), "火车站");
    EXPECT_EQ(up[2], "市民广场");
    EXPECT_EQ(up[5], "南站");
    EXPECT_EQ(up.back(), "晴屿大学");
    auto down = names(one["xiaxing"]);
    // The way back calls at the same names in reverse order.
    EXPECT_EQ(std::vector<std::string>(up.rbegin(), up.rend()), down);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(one["shangxing"][i]["sn"].intValue(), int64_t(i + 1));
        // Index 9 - i is the same-named stop in the other direction: station 0 up pairs with
        // station 9 down. The names agree but the ids differ, because each side of the road has
        // its own.
        EXPECT_NE(one["shangxing"][i]["busStationId"], one["xiaxing"][9 - i]["busStationId"]);
    }
    auto three = names(result("searchSSR", {{"rpId", "3"}})["shangxing"]);
    EXPECT_EQ(three[5], "南站");
    EXPECT_EQ(three[11], "海滨公园");
    auto eighteen = names(result("searchSSR", {{"rpId", "18"}})["shangxing"]);
    EXPECT_EQ(eighteen.front(), "南站");
    EXPECT_EQ(eighteen.size(), 5u);

    Value loop = result("searchSSR", {{"rpId", "66"}});
    EXPECT_EQ(loop["roundRunPath"].stringValue(), "0");
    EXPECT_GE(result("searchSSR", {{"rpId", "45"}})["shangxing"].count(), 40u);

    // An unknown line is still answered with JSON that carries a status; it is the result that is
    // no dictionary.
    auto res = post(root() + "/bus/searchSSR", {{"rpId", "nope"}});
    ASSERT_TRUE(res);
    EXPECT_TRUE(json(res).has("status"));
    EXPECT_FALSE(json(res)["result"].isDict());
}

TEST_F(BusModuleTest, BusesMoveOneStationPerAskOfTheirLineAndDirection) {
    // Each call is an ask that moves the buses of that line and direction, so a list must be kept
    // in a variable, not fetched again for every check.
    auto lists = [&](const std::string& flag) { return result("gpsForRPF", {{"rpId", "1"}, {"flag", flag}})["lists"]; };
    Value first = lists("1");
    ASSERT_GE(first.count(), 4u);
    // Several of one kind at one station, and both "outstate" values.
    int atTwoInside = 0;
    bool left = false;
    for (const auto& b : first.items()) {
        if (b["voiceSn"].stringValue() == "2" && b["outstate"].stringValue() == "0") ++atTwoInside;
        left = left || b["outstate"].stringValue() == "1";
    }
    EXPECT_GE(atTwoInside, 2);
    EXPECT_TRUE(left);
    // Flag "1" goes with the shangxing stations; voiceSn counts from 1, so a bus with voiceSn 2
    // stands at stations[1].
    Value stations = result("searchSSR", {{"rpId", "1"}})["shangxing"];
    for (const auto& b : first.items())
        EXPECT_EQ(b["busStationId"], stations[size_t(b["voiceSn"].intValue() - 1)]["busStationId"]);

    lists("3");  // the other direction does not move these
    Value second = lists("1");
    ASSERT_EQ(second.count(), first.count());
    // One step on, starting over after station 10: 2 becomes 3 and 10 becomes 1. Had the ask for
    // flag "3" moved them too, 2 would have become 4.
    for (size_t i = 0; i < first.count(); ++i)
        EXPECT_EQ(second[i]["voiceSn"].intValue(), first[i]["voiceSn"].intValue() % 10 + 1);

    // A line with no buses and an unknown line both give an empty list here.
    EXPECT_EQ(result("gpsForRPF", {{"rpId", "26"}, {"flag", "1"}})["lists"].count(), 0u);
    EXPECT_EQ(result("gpsForRPF", {{"rpId", "nope"}, {"flag", "1"}})["lists"].count(), 0u);
}

TEST_F(BusModuleTest, TestsSetExactPositionsAndStopTheMovement) {
    server.updateData("bus", [](Value& bus) {
        bus.set("moving", false);
        for (const auto& line : bus["lines"].items()) {
            if (line["runPathId"].stringValue() != "3") continue;
            // Replaces the whole list of that direction, so exactly one bus remains. Setting it
            // through the loop's line changes the server's data because the values share their
            // contents.
            auto down = Value::array();
            down.append(Value::dictionary({{"voiceSn", "7"}, {"outstate", "1"}}));
            line["buses"].set("down", down);
        }
    });
    // Asks twice because movement shows only from one ask to the next: a moving bus would not be
    // at 7 both times.
    for (int i = 0; i < 2; ++i) {
        Value lists = result("gpsForRPF", {{"rpId", "3"}, {"flag", "3"}})["lists"];
        ASSERT_EQ(lists.count(), 1u);
        EXPECT_EQ(lists[size_t(0)]["voiceSn"].stringValue(), "7");
        EXPECT_EQ(lists[size_t(0)]["outstate"].stringValue(), "1");
    }
}

TEST_F(BusModuleTest, AFaultCanHitOneDirectionOnly) {
    // The fault looks at the form, so asks with flag "1" are hit while the same action with "3"
    // answers as usual.
    server.setFault("bus/gpsForRPF", Fault{.notJson = true, .onlyWhen = {{"flag", "1"}}});
    auto up = post(root() + "/bus/gpsForRPF", {{"rpId", "1"}, {"flag", "1"}});
    auto down = post(root() + "/bus/gpsForRPF", {{"rpId", "1"}, {"flag", "3"}});
    ASSERT_TRUE(up);
    ASSERT_TRUE(down);
    // The reply does arrive; its body just cannot be parsed, and json gives null for that.
    EXPECT_TRUE(json(up).isNull());
    EXPECT_TRUE(json(down)["result"]["lists"].isArray());
}

TEST_F(BusModuleTest, SearchesByLineAndStationNameAndById) {
    Value byLine = result("allStationOfRPName", {{"name", "K1"}})["lines"];
    ASSERT_EQ(byLine.count(), 1u);
    EXPECT_EQ(byLine[size_t(0)]["runPathId"].stringValue(), "101");
    EXPECT_FALSE(byLine[size_t(0)]["startName"].stringValue().empty());
    EXPECT_EQ(result("allStationOfRPName", {{"name", "999路"}})["lines"].count(), 0u);

    Value through = result("stationsRPByName", {{"name", "南站"}})["lines"];
    // 1路, 3路 and 18路 in both directions.
    EXPECT_EQ(through.count(), 6u);
    std::set<std::string> flags;
    for (const auto& row : through.items()) {
        EXPECT_EQ(row["curName"].stringValue(), "南站");
        flags.insert(row["flag"].stringValue());
    }
    // This search marks the directions "1" and "2", while gpsForRPF is asked with "1" and "3".
    EXPECT_EQ(flags, (std::set<std::string>{"1", "2"}));

    std::string id = through[size_t(0)]["busStationId"].stringValue();
    // Here the result is the array itself, not a dictionary with "lines" as in the searches by
    // name.
    Value byId = result("stationsRPById", {{"id", id}});
    ASSERT_TRUE(byId.isArray());
    EXPECT_GE(byId.count(), 1u);
    for (const auto& row : byId.items()) EXPECT_EQ(row["busStationId"].stringValue(), id);
}

TEST_F(BusModuleTest, GetStationsAnswersWithinTheRadiusNearestFirst) {
    Value near = result("getStations", {{"latitude", "24.470000"}, {"longitude", "118.070000"}, {"lim", "300.0"}})["array"];
    ASSERT_GE(near.count(), 2u);
    EXPECT_EQ(near[size_t(0)]["busStationName"].stringValue(), "火车站");
    // One name, two ids (the two sides of the road).
    EXPECT_EQ(near[size_t(1)]["busStationName"].stringValue(), "火车站");
    EXPECT_NE(near[size_t(0)]["busStationId"], near[size_t(1)]["busStationId"]);
    // The same point with five times the radius has to find more, which shows that lim bounds the
    // answer.
    Value wide = result("getStations", {{"latitude", "24.470000"}, {"longitude", "118.070000"}, {"lim", "1500.0"}})["array"];
    EXPECT_GT(wide.count(), near.count());
    EXPECT_EQ(result("getStations", {{"latitude", "0"}, {"longitude", "0"}, {"lim", "1500.0"}})["array"].count(), 0u);
}

TEST_F(BusModuleTest, EvaluationIsAccepted) {
    Value r = result("pingJ", {{"pingJ1", "1,1"}, {"pingJ5", "好"}});
    EXPECT_EQ(r["success"].stringValue(), "1");
}

}  // namespace
}  // namespace qy::standin::test
