// The hour-range text and the check form.

#include <gtest/gtest.h>

#include "jx/JxText.h"
#include "jx/JxYyComCells.h"

namespace {

using platform::Value;

TEST(JxTimeRangeTest, HourTextsBecomeRangesToTheNextHour) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"08:30", "08:30-09:30"},
        {"23:00", "23:00-00:00"},
        {"08:30:00", "08:30-09:30"},
        {"09:05", "09:05-10:05"},
        {"22:15", "22:15-23:15"},
        // too short, or not starting with two digits: left as it is
        {"9:00", "9:00"},
        {"9", "9"},
        {"", ""},
        {"0830", "0830"},
        {"a8:30", "a8:30"},
        // characters, not bytes: four characters of six bytes stay as they are
        {"0８:0", "0８:0"},
        {"八点三十", "八点三十"},
        {"08时30分", "08时30-09时30"},
    };
    for (const auto& c : cases) EXPECT_EQ(qy::jx::timeRange(c.in), c.out) << c.in;
}

TEST(CheckPrecontractTest, NoneLeavesTheFormAsItWas) {
    qy::CheckPrecontract form;
    form.setStrStuId("S1");
    form.setStrTeaNo(Value());
    form.setStrDate("2026-03-10");
    form.setStrDate(Value());
    form.setStrBusId("0");
    EXPECT_EQ(form.param().toJson(), R"({"strStuId":"S1","strDate":"2026-03-10","strBusId":"0"})");
}

}  // namespace
