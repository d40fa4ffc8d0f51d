#pragma once
// Calendar time (Unix seconds) for dates the app shows or sends. Real time by default;
// tests set "now". A set "now" may follow a clock (the program's virtual run-loop clock), so
// calendar time passes exactly as the loop's time does. Local-time formatting follows the
// process time zone (TZ). now() may be called from any thread.

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Clock;

class CalendarClock {
public:
    static CalendarClock& shared();

    double now() const;
    void setNow(double unixSeconds);
    void advance(double seconds);  // moves a set "now"; no effect on real time
    // From the set "now" (real time when none is set), the calendar moves as `clock` does;
    // null: a set "now" stands still again.
    void followClock(std::shared_ptr<const Clock> clock);
    void useRealTime();  // also stops following
    bool isFixed() const;

    // strftime-style pattern over local time, e.g. "%Y-%m-%d %H:%M".
    static std::string formatLocal(double unixSeconds, std::string_view pattern);
    static std::tm localTime(double unixSeconds);
    // Local calendar fields to Unix seconds (mktime rules; none when out of range).
    static std::optional<double> fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" in local time, the whole text;
    // none for any other text or a day the month does not have.
    static std::optional<double> parseLocal(std::string_view text);

private:
    mutable std::mutex m_mutex;
    std::optional<double> m_fixed;         // "now" when the followed clock read m_clockAnchor
    std::shared_ptr<const Clock> m_follow;
    double m_clockAnchor = 0;
};

}  // namespace platform
