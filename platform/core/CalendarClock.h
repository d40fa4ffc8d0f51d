#pragma once
// Calendar time (Unix seconds) for dates the app shows or sends. Real time by default;
// tests set "now". Local-time formatting follows the process time zone (TZ).

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class CalendarClock {
public:
    static CalendarClock& shared();

    double now() const;
    void setNow(double unixSeconds);
    void advance(double seconds);  // moves a set "now"; no effect on real time
    void useRealTime();
    bool isFixed() const { return m_fixed.has_value(); }

    // strftime-style pattern over local time, e.g. "%Y-%m-%d %H:%M".
    static std::string formatLocal(double unixSeconds, std::string_view pattern);
    static std::tm localTime(double unixSeconds);
    // Local calendar fields to Unix seconds (mktime rules; none when out of range).
    static std::optional<double> fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

private:
    std::optional<double> m_fixed;
};

}  // namespace platform
