#include "net/ServiceActions.h"

#include <algorithm>
#include <initializer_list>

#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"

namespace qy {

using platform::Value;

namespace {

using Holds = std::function<bool(const Value&)>;
using Kind = ServiceAction::Kind;

bool isRecords(const Value& v) {
    if (!v.isArray()) return false;
    const auto& items = v.items();
    return std::all_of(items.begin(), items.end(), [](const Value& item) { return item.isDict(); });
}

// The result is a list of records.
Holds records() { return isRecords; }
// The result is one record.
Holds record() {
    return [](const Value& result) { return result.isDict(); };
}
// The result is a record holding a list of records under each of the keys.
Holds recordsUnder(std::initializer_list<const char*> keys) {
    std::vector<std::string> names(keys.begin(), keys.end());
    return [names](const Value& result) {
        return result.isDict() &&
               std::all_of(names.begin(), names.end(), [&](const std::string& k) { return isRecords(result[k]); });
    };
}
// The result is a record whose flag under the key is a text the page compares.
Holds flagUnder(const char* key) {
    return [key = std::string(key)](const Value& result) {
        return result.isDict() && result[key].isText() && !result[key].text().empty();
    };
}

ServiceAction query(const char* route) { return {route, Kind::Query, {}}; }
ServiceAction cached(const char* route, Holds holds) { return {route, Kind::CachedQuery, std::move(holds)}; }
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
        cached("common/transfer", recordsUnder({"array"})),
        query("check_update.jsp"),

        // bus
        cached("bus/searchSSR", recordsUnder({"shangxing", "xiaxing"})),
        query("bus/gpsForRPF"),
        cached("bus/allStationOfRPName", recordsUnder({"lines"})),
        cached("bus/stationsRPByName", recordsUnder({"lines"})),
        query("bus/getStations"),
        cached("bus/stationsRPById", records()),
        commit("bus/pingJ"),

        // jx: the driving school
        cached("jx/getSchools", recordsUnder({"array"})),
        commit("jx/jxLogin"),
        cached("jx/getDate", recordsUnder({"array"})),
        cached("jx/getTeacher", recordsUnder({"array"})),
        cached("jx/getTime", recordsUnder({"array"})),
        cached("jx/getTimes", recordsUnder({"array"})),
        cached("jx/getTeachers", recordsUnder({"array"})),
        query("jx/checkPrecontract"),
        commit("jx/precontract"),
        cached("jx/getBus", recordsUnder({"array"})),
        query("jx/getPrecontractList"),
        cached("jx/getTeaTeamNames", recordsUnder({"lists"})),
        query("jx/getTeamInfo"),
        cached("jx/getTeamMember", recordsUnder({"lists"})),
        commit("jx/insertTeam"),
        cached("jx/checkUpdateTeam", flagUnder("canStr")),
        commit("jx/updateTeam"),
        cached("jx/GetTeacherInfo", record()),
        query("jx/getTeachersPJ"),
        commit("jx/TeacherPJ"),
        cached("jx/getExamList", recordsUnder({"array"})),
        query("jx/getCostList"),
        cached("jx/getBusList", recordsUnder({"array"})),

        // wszf: coach tickets
        commit("wszf/login"),
        query("wszf/getOrderDeatail"),
        commit("wszf/paySuccess"),
        query("wszf/getOrderList"),
        query("wszf/leftTic"),
        commit("wszf/preTicket"),
        query("wszf/getDestNames"),

        // zcsys: charter and rental
        cached("zcsys/getZCSort", recordsUnder({"array"})),
        cached("zcsys/getZCInfo", record()),
        cached("zcsys/getCXSort", recordsUnder({"array"})),
        cached("zcsys/getCXInfoList", recordsUnder({"array"})),
        // one vehicle: its pictures, and its details as a list of one record when it has any
        cached("zcsys/getCXInfo",
               [](const Value& result) {
                   return result.isDict() && isRecords(result["pics"]) && (!result.has("array") || isRecords(result["array"]));
               }),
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
    if (envelope->result().isNull() || !a || !a->cached()) return Verdict::Deliver;
    return a->holds && a->holds(envelope->result()) ? Verdict::Keep : Verdict::Unreadable;
}

ServiceActions::UndeclaredHandler ServiceActions::setUndeclaredHandler(UndeclaredHandler handler) {
    UndeclaredHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

}  // namespace qy
