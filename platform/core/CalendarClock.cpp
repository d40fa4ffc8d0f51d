/*
 * Tells the time, either from the system clock or from a set value that can move along with
 * another clock, and converts between Unix seconds and local calendar fields. A set time is stored
 * as a base, m_fixed, and the followed clock's reading at that moment, m_clockAnchor; now() adds
 * the difference since then. The two belong together, so setNow() and followClock() renew both
 * under the mutex. The conversions are static and depend on the process time zone, not on the set
 * time.
 */
#include "platform/core/CalendarClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/core/RunLoop.h"

namespace platform {

CalendarClock& CalendarClock::shared() {
    static CalendarClock clock;
    return clock;
}

namespace {
double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

double CalendarClock::now() const {
    std::lock_guard lock(m_mutex);
    if (!m_fixed) return realNow();
    // With m_fixed 1000 and an anchor of 50, a followed clock that reads 53 gives 1003. With no
    // followed clock the set time stands still.
    return *m_fixed + (m_follow ? m_follow->now() - m_clockAnchor : 0.0);
}

void CalendarClock::setNow(double unixSeconds) {
    std::lock_guard lock(m_mutex);
    m_fixed = unixSeconds;
    // Without a new anchor, the time the followed clock had already run would be added to the new
    // value.
    m_clockAnchor = m_follow ? m_follow->now() : 0.0;
}

void CalendarClock::advance(double seconds) {
    std::lock_guard lock(m_mutex);
    // The anchor stays, so time already passed on the followed clock still counts on top of the
    // shift.
    if (m_fixed) *m_fixed += seconds;
}

void CalendarClock::followClock(std::shared_ptr<const Clock> clock) {
    std::lock_guard lock(m_mutex);
    // keep the present calendar time: from here on it moves with the new clock
    double current = m_fixed ? *m_fixed + (m_follow ? m_follow->now() - m_clockAnchor : 0.0) : realNow();
    // The present time had to be computed first, as it needs the old clock together with the old
    // anchor.
    m_follow = std::move(clock);
    // From here the time counts as set, even if it was real time before; with a null clock it then
    // stands still at this moment.
    m_fixed = current;
    m_clockAnchor = m_follow ? m_follow->now() : 0.0;
}

void CalendarClock::useRealTime() {
    std::lock_guard lock(m_mutex);
    m_fixed.reset();
    m_follow.reset();
}

bool CalendarClock::isFixed() const {
    std::lock_guard lock(m_mutex);
    return m_fixed.has_value();
}

std::tm CalendarClock::localTime(double unixSeconds) {
    // Rounds down rather than towards zero: -0.5 belongs to second -1, where a plain cast would
    // give 0.
    std::time_t t = std::time_t(std::floor(unixSeconds));
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string CalendarClock::formatLocal(double unixSeconds, std::string_view pattern) {
    std::tm tm = localTime(unixSeconds);
    std::string fmt(pattern);
    char buf[256];
    // strftime returns 0 when the text and its NUL do not fit the buffer, so an overlong result
    // comes back as an empty string.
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
    // -1 lets mktime decide from the time zone's rules whether daylight saving time applies.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime returns -1 both for a failure and for the second before the epoch, so with the date
    // 31 December 1969 it is taken as a time.
    if (t == std::time_t(-1) && !(year == 1969 && month == 12 && day == 31)) return std::nullopt;
    return double(t);
}

std::optional<double> CalendarClock::parseLocal(std::string_view view) {
    const std::string text(view);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // the whole text is one of the three shapes, nothing left over
    auto whole = [&](const char* format, int fields, auto*... into) {
        int used = -1;
        // %n stores how many characters were read and does not count as a field. "2024-05-01x"
        // fills three fields but reads 10 of 11 characters, so it fails; used stays -1 when
        // matching stops before %n.
        return std::sscanf(text.c_str(), format, into..., &used) == fields && used == int(text.size());
    };
    bool shapeOk = whole("%4d-%2d-%2d %2d:%2d:%2d%n", 6, &y, &mo, &d, &h, &mi, &sec) ||
                   whole("%4d-%2d-%2d %2d:%2d%n", 5, &y, &mo, &d, &h, &mi) || whole("%4d-%2d-%2d%n", 3, &y, &mo, &d);
    if (!shapeOk || y < 1971 || y > 2100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    auto t = fromLocal(y, mo, d, h, mi, sec);
    // mktime rolls 31 February into March: such a day is not a date
    if (!t || localTime(*t).tm_mday != d) return std::nullopt;
    return t;
}

}  // namespace platform
