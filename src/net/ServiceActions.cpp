#include "net/ServiceActions.h"

#include <algorithm>

#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"

namespace qy {

using platform::Value;

namespace {

using Kind = ServiceAction::Kind;
using Field = ReplyField;
using Reads = ReplyField::Reads;
using Fields = std::vector<ReplyField>;

// Shown or sent as a text: what the pages' text reading gives something for (a boolean is no
// name or number the services send).
bool isTextual(const Value& v) { return v.isText() || (v.isNumber() && !v.isBool()); }

// Read as a number: a number, or a text whose leading number the reading takes ("12", "70.5",
// " -3"); a text without one would read as 0 whatever it says.
bool isNumeric(const Value& v) {
    if (v.isNumber()) return !v.isBool();
    if (!v.isText()) return false;
    const std::string& t = v.text();
    size_t i = t.find_first_not_of(" \t");
    if (i != std::string::npos && (t[i] == '-' || t[i] == '+')) ++i;
    if (i != std::string::npos && i < t.size() && t[i] == '.') ++i;
    return i != std::string::npos && i < t.size() && t[i] >= '0' && t[i] <= '9';
}

bool holdsAll(const Fields& fields, const Value& record) {
    return record.isDict() && std::all_of(fields.begin(), fields.end(), [&](const Field& f) { return f.heldBy(record); });
}

bool isRecordsHolding(const Fields& fields, const Value& v) {
    if (!v.isArray()) return false;
    const auto& items = v.items();
    return std::all_of(items.begin(), items.end(), [&](const Value& item) { return holdsAll(fields, item); });
}

Field text(const char* name) { return {name, Reads::Text}; }
Field number(const char* name) { return {name, Reads::Number}; }
Field word(const char* name) { return {name, Reads::Word}; }
Field records(const char* name, Fields fields) { return {name, Reads::Records, std::move(fields)}; }
Field optional(Field f) {
    f.optional = true;
    return f;
}

// A result that is one record holding the fields.
ReplyShape record(Fields fields) { return {false, std::move(fields)}; }
// A result that is a list of records holding the fields.
ReplyShape list(Fields fields) { return {true, std::move(fields)}; }
// A shape whose pages draw from the result and have nothing to tell of an envelope without one.
ReplyShape needed(ReplyShape shape) {
    shape.resultNeeded = true;
    return shape;
}

// A station of a line's direction: the line page's strip numbers it, names it and finds the
// buses at it; the older line page lists it by name.
Fields station() { return {text("busStationId"), text("busStationName"), number("sn")}; }
// A line as the search lists it: the row shows its name and terminals, the line page asks by
// its id.
Fields lineRow() { return {text("runPathName"), text("runPathId"), text("startName"), text("endName")}; }
// A line through a station: the row also names the station and orders the terminals by the
// direction; the line page opens at the station.
Fields stationRow() {
    Fields f = lineRow();
    for (const char* name : {"curName", "busStationId", "flag"}) f.push_back(text(name));
    return f;
}

ServiceAction query(const char* route) { return {route, Kind::Query, {}}; }
ServiceAction cached(const char* route, ReplyShape reply) { return {route, Kind::CachedQuery, std::move(reply)}; }
ServiceAction commit(const char* route) { return {route, Kind::Commit, {}}; }

std::vector<ServiceAction> makeTable() {
    return {
        // common: the account, notices, statistics and the bus timetable
        commit("common/login"),
        commit("common/register"),
        commit("common/getValidateCode"),  // the server sends a code by text message
        commit("common/getPassword"),      // the server sends the password
        commit("common/statistic"),        // counted once per event
        query("common/getNoticeNum"),
        query("common/busQuery"),
        // the transfer plans: each row names its stations and legs, the second leg when it has one
        cached("common/transfer",
               record({records("array", {text("startstation"), text("endstation"), text("startline"), text("rangeA"),
                                         optional(text("transferstation")), optional(text("transferline")),
                                         optional(text("rangeB"))})})),
        query("check_update.jsp"),

        // bus
        // the line page (and the older one): both directions' stations
        cached("bus/searchSSR", needed(record({records("shangxing", station()), records("xiaxing", station()),
                                               optional(text("roundRunPath"))}))),
        query("bus/gpsForRPF"),
        // the search by line
        cached("bus/allStationOfRPName", record({records("lines", lineRow())})),
        // the search by station and the lines of a favourite station
        cached("bus/stationsRPByName", record({records("lines", stationRow())})),
        query("bus/getStations"),
        // the lines through a station of the nearby map
        cached("bus/stationsRPById", needed(list(stationRow()))),
        commit("bus/pingJ"),

        // jx: the driving school
        // the school login's picker and the booking page's school (a school without an address
        // is listed, and cannot be logged in to)
        cached("jx/getSchools", record({records("array", {text("schoolName"), optional(text("wsUrl")),
                                                          optional(text("scId"))})})),
        commit("jx/jxLogin"),
        // the booking page's lists; the chosen records go on to the confirmation page
        cached("jx/getDate", record({records("array", {text("date")})})),
        cached("jx/getTeacher", record({records("array", {text("name"), text("no"), optional(text("id"))})})),
        cached("jx/getTime", record({records("array", {text("date")})})),
        cached("jx/getTimes", record({records("array", {text("time"), optional(text("id"))})})),
        cached("jx/getTeachers", record({records("array", {text("name"), text("no"), optional(text("id"))})})),
        query("jx/checkPrecontract"),
        commit("jx/precontract"),
        // the shuttle row of the confirmation page: shown by name and stop, booked by id
        cached("jx/getBus", record({records("array", {text("id"), text("name"), text("sName")})})),
        query("jx/getPrecontractList"),
        // the teams list, a team's members (the coach page asks by "teamnum"), the switch check
        cached("jx/getTeaTeamNames", record({records("lists", {text("teamName")})})),
        query("jx/getTeamInfo"),
        cached("jx/getTeamMember", record({records("lists", {text("name"), text("teamnum")})})),
        commit("jx/insertTeam"),
        cached("jx/checkUpdateTeam", needed(record({word("canStr")}))),
        commit("jx/updateTeam"),
        // the coach page: the name, five rates coloured by their value and the photo where there
        // is one; it tells an unknown coach itself
        cached("jx/GetTeacherInfo",
               record({text("teachername"), number("inpassrate"), number("outpassrate"), number("intepassrate"),
                       number("satisfied"), number("preconrate"), optional(text("photourl"))})),
        query("jx/getTeachersPJ"),
        commit("jx/TeacherPJ"),
        cached("jx/getExamList", record({records("array", {text("busno"), text("examtype"), text("examregdate"),
                                                           text("examdate"), text("examadr"), text("begtime")})})),
        query("jx/getCostList"),
        // asked through the cache only by the confirmation page, which waits for it and reads no ride
        cached("jx/getBusList", record({records("array", {})})),

        // wszf: coach tickets
        commit("wszf/login"),
        query("wszf/getOrderDeatail"),
        commit("wszf/paySuccess"),
        query("wszf/getOrderList"),
        query("wszf/leftTic"),
        commit("wszf/preTicket"),
        query("wszf/getDestNames"),

        // zcsys: charter and rental
        cached("zcsys/getZCSort", record({records("array", {text("classname"), text("description")})})),
        cached("zcsys/getZCInfo", needed(record({text("classname"), text("contents")}))),
        cached("zcsys/getCXSort", record({records("array", {text("classname"), text("classid")})})),
        cached("zcsys/getCXInfoList", record({records("array", {text("pic"), text("title"), text("classid")})})),
        // one vehicle: the album's pictures, and for the details page its details (one record,
        // or a list holding it) when it has any
        cached("zcsys/getCXInfo",
               needed(record({records("pics", {text("pic")}),
                              optional({"array", Reads::RecordOrRecords,
                                        {text("title"), text("youhou"), text("xinglicang"), text("fueltype")}})}))),
    };
}

ServiceActions::UndeclaredHandler& handlerSlot() {
    static ServiceActions::UndeclaredHandler handler;
    return handler;
}

void reportUndeclared(const std::string& address, const std::string& use) {
    if (auto& h = handlerSlot()) {
        h(address, use);
        return;
    }
    platform::Log::debug("services", "undeclared service action (" + use + "): " + address);
}

}  // namespace

bool ReplyField::heldBy(const Value& record) const {
    const Value v = record[name];
    if (v.isNull()) return optional;
    switch (reads) {
    case Reads::Text: return isTextual(v);
    case Reads::Word: return v.isText() && !v.text().empty();
    case Reads::Number: return isNumeric(v);
    case Reads::Records: return isRecordsHolding(fields, v);
    case Reads::RecordOrRecords: return holdsAll(fields, v) || isRecordsHolding(fields, v);
    }
    return false;
}

bool ReplyShape::holds(const Value& result) const {
    return list ? isRecordsHolding(fields, result) : holdsAll(fields, result);
}

const std::vector<ServiceAction>& ServiceActions::all() {
    static const std::vector<ServiceAction> table = makeTable();
    return table;
}

const ServiceAction* ServiceActions::of(std::string_view address) {
    const ReplyRoute r = replyRouteOf(address);
    if (r.action.empty()) return nullptr;
    const std::string route = r.module + "/" + r.action;
    for (const auto& a : all()) {
        const bool underRoot = a.route.find('/') == std::string::npos;
        if (underRoot ? a.route == r.action : a.route == route) return &a;
    }
    return nullptr;
}

bool ServiceActions::sendsOnce(const std::string& address) {
    if (const ServiceAction* a = of(address)) return a->commit();
    reportUndeclared(address, "post");
    return true;
}

bool ServiceActions::mayCache(const std::string& address) {
    const ServiceAction* a = of(address);
    if (a && a->cached()) return true;
    reportUndeclared(address, "cached ask");
    return false;
}

ServiceActions::Verdict ServiceActions::judge(const std::string& address, const Value& reply) {
    const ServiceAction* a = of(address);
    auto envelope = ServiceResponse::initWithJson(reply);
    if (!envelope) return Verdict::Unreadable;
    if (!a || !a->cached()) return Verdict::Deliver;
    if (envelope->result().isNull()) return a->reply.resultNeeded ? Verdict::Unreadable : Verdict::Deliver;
    return a->reply.holds(envelope->result()) ? Verdict::Keep : Verdict::Unreadable;
}

ServiceActions::UndeclaredHandler ServiceActions::setUndeclaredHandler(UndeclaredHandler handler) {
    UndeclaredHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

}  // namespace qy
