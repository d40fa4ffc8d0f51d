#include "platform/core/CalendarClock.h"

#include <chrono>
#include <cmath>

namespace platform {

CalendarClock& CalendarClock::shared() {
    static CalendarClock clock;
    return clock;
}

double CalendarClock::now() const {
    if (m_fixed) return *m_fixed;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void CalendarClock::setNow(double unixSeconds) { m_fixed = unixSeconds; }
void CalendarClock::advance(double seconds) {
    if (m_fixed) *m_fixed += seconds;
}
void CalendarClock::useRealTime() { m_fixed.reset(); }

std::tm CalendarClock::localTime(double unixSeconds) {
    std::time_t t = std::time_t(std::floor(unixSeconds));
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string CalendarClock::formatLocal(double unixSeconds, std::string_view pattern) {
    std::tm tm = localTime(unixSeconds);
    std::string fmt(pattern);
    char buf[256];
    size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &tm);
    return std::string(buf, n);
}

std::optional<double> CalendarClock::fromLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1) && !(year == 1969 && month == 12 && day == 31)) return std::nullopt;
    return double(t);
}

}  // namespace platform
