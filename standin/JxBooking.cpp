// Module "jx", lesson booking: lesson dates, coaches and hours, the check and the booking or
// cancellation of a slot, the shuttle buses and the student's bookings. Every student id
// gets the sample bookings on first use; what a student books or cancels is kept in memory
// (inside the "jx-booking" set, so reloading the sample data starts afresh). A slot holds
// one student. Dates are counted from the calendar clock's today.

#include <string>

#include "platform/core/CalendarClock.h"
#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

using platform::CalendarClock;
using platform::Value;

const char* const kSet = "jx-booking";

// "yyyy-MM-dd" of today plus a number of days, in local time.
std::string dayText(int offset) {
    const std::tm today = CalendarClock::localTime(CalendarClock::shared().now());
    // The day is today's number plus the offset, so it can pass the month's end (30 + 3 = 33) or
    // fall below 1, and fromLocal has to turn it into a real date. Hour 12 keeps the instant well
    // away from midnight, so a clock change cannot shift the formatted date. When fromLocal yields
    // nothing, the text is empty.
    auto noon = CalendarClock::fromLocal(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday + offset, 12);
    return noon ? CalendarClock::formatLocal(*noon, "%Y-%m-%d") : std::string();
}

// Compares the text with each day of the window, which starts today: with "days" at 3, today,
// tomorrow and the day after pass. A past date or one written in another form does not match.
bool isBookableDay(const Value& data, const std::string& date) {
    const int days = data["days"].intValue32();
    for (int i = 0; i < days; ++i)
        if (dayText(i) == date) return true;
    return false;
}

// Builds ids such as "S2030-05-01/7/08:00". getTimes and getTeachers hand them out, and findSlot
// builds them again to compare, so the format is known only here and is never parsed.
std::string slotId(const std::string& date, const std::string& no, const std::string& hour) {
    return "S" + date + "/" + no + "/" + hour;
}

// Returns an empty Value when no coach has that number. getTimes tests for this, while
// sampleBookings reads the name straight from the result.
Value findCoach(const Value& data, const std::string& no) {
    for (const auto& coach : data["coaches"].items())
        if (coach["no"].stringValue() == no) return coach;
    return {};
}

bool coachWorksAt(const Value& coach, const std::string& hour) {
    for (const auto& h : coach["hours"].items())
        if (h.stringValue() == hour) return true;
    return false;
}

// What findSlot learns from an id. The coach's record is carried along so that precontract can
// write the name into the booking without another search.
struct Slot {
    std::string date, no, hour;
    Value coach;
};

// The slot an id names, when it is one of a bookable day.
bool findSlot(const Value& data, const std::string& id, Slot& out) {
    // Every id of the window is rebuilt from day, coach and hour until one is equal, so an id with
    // a past day, an unknown coach or an hour the coach does not work finds nothing. The output is
    // written only on a match.
    for (int i = 0; i < data["days"].intValue32(); ++i) {
        const std::string date = dayText(i);
        for (const auto& coach : data["coaches"].items()) {
            for (const auto& hour : coach["hours"].items()) {
                if (slotId(date, coach["no"].stringValue(), hour.stringValue()) == id) {
                    out = {date, coach["no"].stringValue(), hour.stringValue(), coach};
                    return true;
                }
            }
        }
    }
    return false;
}

Value sampleBookings(const Value& data) {
    auto list = Value::array();
    for (const auto& sample : data["sampleBookings"].items()) {
        const Value coach = findCoach(data, sample["no"].stringValue());
        auto b = Value::dictionary();
        b.set("id", sample["id"].stringValue());
        b.set("teaNo", sample["no"].stringValue());
        b.set("teaName", coach["name"].stringValue());
        // Samples hold a day offset instead of a date, so they are placed relative to the day on
        // which the student's list is first made, and keep that date afterwards.
        b.set("preDate", dayText(sample["dayOffset"].intValue32()));
        b.set("preTime", sample["hour"].stringValue());
        b.set("preType", sample["preType"].stringValue());
        b.set("preState", sample["preState"].stringValue());
        for (const auto& bus : data["buses"].items()) {
            // A sample without a "bus" member, or with an id that no bus has, gets none of the
            // three bus fields.
            if (sample.has("bus") && bus["id"].stringValue() == sample["bus"].stringValue()) {
                b.set("busLine", bus["busLine"].stringValue());
                b.set("busstation", bus["sName"].stringValue());
                b.set("beginTime", bus["beginTime"].stringValue());
            }
        }
        list.append(b);
    }
    return list;
}

// The student's bookings inside the set (a shared handle), made from the samples on first use.
Value bookingsOf(Value& data, const std::string& student) {
    if (!data["students"].isDict()) data.set("students", Value::dictionary());
    Value students = data["students"];  // shares the dictionary inside data
    // Tests whether the entry exists, not whether it holds bookings, so a student who has
    // cancelled everything keeps an empty list and does not get the samples back.
    if (!students.has(student)) students.set(student, sampleBookings(data));
    return students[student];
}

bool slotTaken(Value& data, const Slot& slot) {
    // These entries carry no date, so each blocks its coach and hour on every day of the window.
    for (const auto& t : data["takenByOthers"].items())
        if (t["no"].stringValue() == slot.no && t["hour"].stringValue() == slot.hour) return true;
    // Looks through the lists of all students seen so far, the asking student included. Samples of
    // a student without a list yet do not count. The state of a booking is not considered: a
    // record blocks its slot until precontract removes it.
    for (const auto& [student, bookings] : data["students"].entries()) {
        for (const auto& b : bookings.items())
            if (b["teaNo"].stringValue() == slot.no && b["preDate"].stringValue() == slot.date &&
                b["preTime"].stringValue() == slot.hour)
                return true;
    }
    return false;
}

Value listResult(Value array) {
    auto result = Value::dictionary();
    result.set("array", std::move(array));
    return result;
}

// The text is the whole answer: "Y", "N" or, from checkPrecontract, a message giving the reason.
Value success(const std::string& text) {
    auto result = Value::dictionary();
    result.set("success", text);
    return result;
}

Value getDate(StandinServer& server) {
    const Value data = server.data(kSet);
    auto dates = Value::array();
    // Runs over the same offsets as isBookableDay, from 0 to days - 1, so every date offered here
    // is accepted by the other actions on the same day.
    for (int i = 0; i < data["days"].intValue32(); ++i) {
        auto d = Value::dictionary();
        d.set("date", dayText(i));
        dates.append(d);
    }
    return listResult(dates);
}

Value getTeacher(StandinServer& server, const Request& r) {
    const Value data = server.data(kSet);
    auto list = Value::array();
    // A date outside the window gives an empty list, not an error. Inside it every coach is
    // listed, whatever hours they work or have left.
    if (isBookableDay(data, r.field("strDate"))) {
        for (const auto& coach : data["coaches"].items()) {
            auto c = Value::dictionary();
            c.set("name", coach["name"].stringValue());
            c.set("no", coach["no"].stringValue());
            list.append(c);
        }
    }
    return listResult(list);
}

Value getTime(StandinServer& server, const Request& r) {
    const Value data = server.data(kSet);
    auto list = Value::array();
    if (isBookableDay(data, r.field("strDate"))) {
        // These are the set's own "hours", not those of one coach, so an hour may be listed for
        // which getTeachers finds nobody. The hour is sent under the key "date".
        for (const auto& hour : data["hours"].items()) {
            auto h = Value::dictionary();
            h.set("date", hour.stringValue());
            list.append(h);
        }
    }
    return listResult(list);
}

// A coach's hours on a day, each with its slot id.
Value getTimes(StandinServer& server, const Request& r) {
    const Value data = server.data(kSet);
    const std::string date = r.field("strDate");
    const Value coach = findCoach(data, r.field("strTeaNo"));
    auto list = Value::array();
    // An unknown coach number gives an empty Value, which counts as false here and leads to an
    // empty list. Slots already taken are listed too; they are refused only by bookingRefusal.
    if (coach && isBookableDay(data, date)) {
        for (const auto& hour : coach["hours"].items()) {
            auto t = Value::dictionary();
            t.set("time", hour.stringValue());
            t.set("id", slotId(date, coach["no"].stringValue(), hour.stringValue()));
            list.append(t);
        }
    }
    return listResult(list);
}

// The coaches who teach at an hour of a day, each with the slot id.
Value getTeachers(StandinServer& server, const Request& r) {
    const Value data = server.data(kSet);
    const std::string date = r.field("strDate");
    const std::string hour = r.field("strTime");
    auto list = Value::array();
    if (isBookableDay(data, date)) {
        for (const auto& coach : data["coaches"].items()) {
            // Leaves out coaches without this hour, so that each id built below is one findSlot
            // can find again.
            if (!coachWorksAt(coach, hour)) continue;
            auto c = Value::dictionary();
            c.set("name", coach["name"].stringValue());
            c.set("no", coach["no"].stringValue());
            c.set("id", slotId(date, coach["no"].stringValue(), hour));
            list.append(c);
        }
    }
    return listResult(list);
}

// Why a slot cannot be booked by the student ("" when it can).
std::string bookingRefusal(Value& data, const std::string& student, const Request& r, Slot& slot) {
    // findSlot fills the slot that the tests below and the caller use, so it has to come first.
    // After an "N" the slot may still be blank.
    if (student.empty() || !findSlot(data, r.field("strId"), slot)) return "N";
    if (slotTaken(data, slot)) return "该时段已被预约，请重新选择";
    // One booking per student and hour, whichever coach it is with. The student's own booking of
    // this very slot has already been caught by slotTaken. The loop can run over a temporary
    // handle because the list itself lives on inside data.
    for (const auto& b : bookingsOf(data, student).items())
        if (b["preDate"].stringValue() == slot.date && b["preTime"].stringValue() == slot.hour)
            return "您在该时段已有预约";
    return "";
}

// The index of the student's booking with that id and still cancellable, or -1.
int cancellable(Value& data, const std::string& student, const std::string& id) {
    if (student.empty()) return -1;
    const Value bookings = bookingsOf(data, student);
    // State "1" is what precontract gives a new booking; samples bring their own state. The index
    // holds only while the list is unchanged, so precontract removes the entry within the same
    // update.
    for (size_t i = 0; i < bookings.count(); ++i)
        if (bookings[i]["id"].stringValue() == id && bookings[i]["preState"].stringValue() == "1") return int(i);
    return -1;
}

// A booking asks about a slot (it names a coach); a cancellation names a booking.
Value checkPrecontract(StandinServer& server, const Request& r) {
    const std::string student = r.field("strStuId");
    std::string answer = "N";
    // An update and not a plain read, because bookingsOf may have to store the sample bookings of
    // a student seen for the first time.
    server.updateData(kSet, [&](Value& data) {
        if (r.has("strTeaNo")) {
            Slot slot;
            std::string refusal = bookingRefusal(data, student, r, slot);
            answer = refusal.empty() ? "Y" : refusal;
        } else {
            answer = cancellable(data, student, r.field("strId")) >= 0 ? "Y" : "该预约不能取消";
        }
    });
    return success(answer);
}

Value precontract(StandinServer& server, const Request& r) {
    const std::string student = r.field("strStuId");
    const std::string state = r.field("strState");
    std::string answer = "N";
    server.updateData(kSet, [&](Value& data) {
        if (state == "预约") {
            Slot slot;
            // The tests are repeated in the same update that adds the booking, so an earlier "Y"
            // from checkPrecontract is not relied on. On refusal the answer stays "N", without the
            // reason, and no number is used up.
            if (!bookingRefusal(data, student, r, slot).empty()) return;
            // The counter is kept in the set and raised with each booking, so ids do not repeat
            // after a cancellation: 5 gives "B1005", and the next booking gets "B1006".
            const int next = data["nextId"].intValue32();
            data.set("nextId", next + 1);
            auto b = Value::dictionary();
            b.set("id", "B" + std::to_string(1000 + next));
            b.set("teaNo", slot.no);
            b.set("teaName", slot.coach["name"].stringValue());
            b.set("preDate", slot.date);
            b.set("preTime", slot.hour);
            b.set("preType", r.field("strStage").find("场外") != std::string::npos ? "场外训练" : "场内训练");
            b.set("preState", "1");
            // The bus is optional: when no bus has the id sent, the booking is stored without bus
            // fields.
            for (const auto& bus : data["buses"].items()) {
                if (bus["id"].stringValue() == r.field("strBusId")) {
                    b.set("busLine", bus["busLine"].stringValue());
                    b.set("busstation", bus["sName"].stringValue());
                    b.set("beginTime", bus["beginTime"].stringValue());
                }
            }
            bookingsOf(data, student).append(b);
            answer = "Y";
        } else if (state == "取消预约") {
            const int index = cancellable(data, student, r.field("strId"));
            if (index < 0) return;
            // Removing the record, instead of marking it, is what frees the slot, since slotTaken
            // ignores the state. Any text in strState other than the two handled here leaves the
            // answer at "N".
            bookingsOf(data, student).removeAt(size_t(index));
            answer = "Y";
        }
    });
    return success(answer);
}

Value getBus(StandinServer& server) {
    auto list = Value::array();
    const Value data = server.data(kSet);  // items() refers into it
    for (const auto& bus : data["buses"].items()) {
        auto b = Value::dictionary();
        // Only these three fields are sent; the line and the departure time appear later, in a
        // booking made with the bus.
        for (const char* key : {"id", "name", "sName"}) b.set(key, bus[key].stringValue());
        list.append(b);
    }
    return listResult(list);
}

Value getPrecontractList(StandinServer& server, const Request& r) {
    const std::string student = r.field("strStuId");
    Value list = Value::array();
    // The update makes the samples exist on first use. The deep copy is needed because coach
    // numbers are removed below, while slotTaken still reads them in the stored records.
    if (!student.empty()) server.updateData(kSet, [&](Value& data) { list = bookingsOf(data, student).deepCopy(); });
    for (const auto& b : list.items()) {
        Value booking = b;  // shares the record inside the copy
        booking.remove("teaNo");
    }
    return listResult(list);
}

}  // namespace

void installJxBooking(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addAction("jx", "getDate", [s](const Request&) { return getDate(*s); });
    server.addAction("jx", "getTeacher", [s](const Request& r) { return getTeacher(*s, r); });
    server.addAction("jx", "getTime", [s](const Request& r) { return getTime(*s, r); });
    server.addAction("jx", "getTimes", [s](const Request& r) { return getTimes(*s, r); });
    server.addAction("jx", "getTeachers", [s](const Request& r) { return getTeachers(*s, r); });
    server.addAction("jx", "checkPrecontract", [s](const Request& r) { return checkPrecontract(*s, r); });
    server.addAction("jx", "precontract", [s](const Request& r) { return precontract(*s, r); });
    server.addAction("jx", "getBus", [s](const Request&) { return getBus(*s); });
    server.addAction("jx", "getPrecontractList", [s](const Request& r) { return getPrecontractList(*s, r); });
}

}  // namespace qy::standin
