#pragma once
// Small readers shared by the lesson-booking pages.

#include <string>

#include "platform/core/Value.h"

namespace qy::jx {

// The bookings could not be had.
inline constexpr const char* kBookingsFailed = "获取预约信息失败";

// An hour text as a range to the next hour with the same minutes: "08:30" gives
// "08:30-09:30", "23:00" gives "23:00-00:00", "08:30:00" gives "08:30-09:30". A text of
// fewer than five characters, or one that does not start with two digits, is returned as
// it is ("9:00" stays "9:00").
std::string timeRange(const std::string& text);

// The training stage ("state" "state" of the school login record), or empty.
std::string stageText();
// A member of "stuInfo" of the school login record (none when missing).
platform::Value studentInfo(const std::string& key);

}  // namespace qy::jx
