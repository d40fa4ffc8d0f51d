// Module "jx" of the operator's web services, its team and record actions: the school's
// teams and their coaches, joining and switching a team (one switch per student), coach
// evaluations, and the student's exams, fees, shuttle rides and the fee-payment page.
// Every student id is answered with the sample records of "jx-teams"; what a student
// changes is kept under its "students" member, so reloading the data starts afresh.

#include <cctype>
#include <functional>
#include <string>

#include "standin/Forms.h"
#include "standin/Jx.h"
#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

using platform::Value;

const char* const kSet = "jx-teams";

// "${today}", "${today+N}" and "${today-N}" in a text become the local date N days from now.
std::string expandDays(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (true) {
        // Without a marker both positions become npos; a marker that is never closed leaves only
        // the end at npos. Either way the rest of the text is copied as it stands and the loop
        // ends.
        size_t start = text.find("${today", pos);
        size_t end = start == std::string::npos ? start : text.find('}', start);
        if (end == std::string::npos) {
            out += text.substr(pos);
            return out;
        }
        out += text.substr(pos, start - pos);
        // "${today" has 7 characters, so in "${today+3}" the start is 0, the end 9, and the two
        // characters from 7 are "+3", which stoi reads with its sign as 3. Plain "${today}" leaves
        // an empty offset and so 0 days.
        const std::string offset = text.substr(start + 7, end - start - 7);
        int days = 0;
        try {
            if (!offset.empty()) days = std::stoi(offset);
        } catch (const std::exception&) {
            // An offset that is no number or is too large for an int counts as today, so a badly
            // written sample does not fail the request.
            days = 0;
        }
        out += jxDate(days);
        // Goes on after the closing brace, so an inserted date is not searched again.
        pos = end + 1;
    }
}

// Percent-encoding of a query value (unreserved characters kept).
std::string queryValue(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum must not be given a negative value and the shift below must yield
    // 0 to 15 for the bytes of UTF-8 text. Byte 0xE5 becomes "%E5", a space "%20".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Walks arrays and dictionaries and builds new ones with the dates filled in. The stored records
// keep their markers, so the dates follow the current day at every request. Keys, numbers and
// other values that are not text pass through unchanged.
Value expandRecords(const Value& v) {
    if (v.isText()) return Value(expandDays(v.text()));
    if (v.isArray()) {
        auto out = Value::array();
        for (const auto& item : v.items()) out.append(expandRecords(item));
        return out;
    }
    if (v.isDict()) {
        auto out = Value::dictionary();
        for (const auto& [k, item] : v.entries()) out.set(k, expandRecords(item));
        return out;
    }
    return v;
}

// Returns the first record whose member is text equal to the value, or an empty Value, which
// callers test as false. A member stored as a number does not match.
Value findBy(const Value& list, const char* key, const std::string& value) {
    for (const auto& item : list.items())
        if (item[key].isText() && item[key].text() == value) return item;
    return {};
}

bool contains(const Value& list, const std::string& text) {
    for (const auto& item : list.items())
        if (item.isText() && item.text() == text) return true;
    return false;
}

Value successOf(bool ok) {
    auto r = Value::dictionary();
    r.set("success", ok ? "Y" : "N");
    return r;
}

// The state of one student (a copy); an empty record for a student not seen before.
Value studentState(StandinServer& server, const std::string& stuId) {
    Value state = server.data(kSet)["students"][stuId];
    // Anything but a dictionary is replaced by an empty one, so callers can look up members
    // without a test of their own. Nothing is stored here; that is left to changeStudent.
    return state.isDict() ? state : Value::dictionary();
}

void changeStudent(StandinServer& server, const std::string& stuId, const std::function<void(Value&)>& change) {
    server.updateData(kSet, [&](Value& set) {
        // If the set is not a dictionary the change is not run at all, and the caller is not told.
        if (!set.isDict()) return;
        Value students = set["students"];
        if (!students.isDict()) {
            students = Value::dictionary();
            // The new dictionary is put into the set before it is filled. This relies on handles
            // sharing their content: what is later written through "students" then shows up in the
            // set.
            set.set("students", students);
        }
        Value state = students[stuId];
        if (!state.isDict()) {
            state = Value::dictionary();
            // Attached before the change runs, for the same reason: a change only has to write to
            // the state it is given and need not store it back.
            students.set(stuId, state);
        }
        change(state);
    });
}

// The student's team: the one joined or switched to here, else the school account's, else
// (for an id no school knows) the sample default.
std::string teamOf(StandinServer& server, const Value& set, const std::string& stuId) {
    Value team = studentState(server, stuId)["team"];
    if (team.isText()) return team.text();
    Value account = jxStudent(server, stuId);
    // Once an account exists its team name is the answer; the sample default is reached only when
    // there is no account.
    if (account) return account["stuInfo"]["teamName"].stringValue();
    return set["defaultTeam"].stringValue();
}

// The new team in this module and in the school account, so a later login shows it.
void recordTeam(StandinServer& server, const std::string& stuId, const std::string& team, bool switched) {
    changeStudent(server, stuId, [&](Value& state) {
        state.set("team", team);
        // The flag is set here and not cleared, which limits a student to one switch. Joining
        // through insertTeam passes false, so it leaves the one switch unused.
        if (switched) state.set("switched", true);
    });
    updateJxStudent(server, stuId, [&](Value& account) {
        Value stuInfo = account["stuInfo"];
        if (!stuInfo.isDict()) {
            stuInfo = Value::dictionary();
            account.set("stuInfo", stuInfo);
        }
        stuInfo.set("teamName", team);
    });
}

// Turns a team's coach numbers into name and number pairs. The caller picks the key names because
// the two actions differ: teamMembers sends the number as "teamnum", teachersToRate as "no". An
// empty team gives an empty list.
Value memberRecords(const Value& set, const Value& team, const char* nameKey, const char* numberKey) {
    auto lists = Value::array();
    for (const auto& number : team["members"].items()) {
        Value coach = findBy(set["coaches"], "teamnum", number.stringValue());
        // A number with no coach record is left out, so the list can be shorter than the team's
        // members.
        if (!coach) continue;
        auto member = Value::dictionary();
        member.set(nameKey, coach["teachername"]);
        member.set(numberKey, coach["teamnum"]);
        lists.append(member);
    }
    return lists;
}

Value teamNames(StandinServer& server) {
    auto lists = Value::array();
    // Held in a variable because items() refers into it; a temporary would be gone while the loop
    // still runs.
    const Value teams = server.data(kSet)["teams"];
    for (const auto& team : teams.items()) {
        auto record = Value::dictionary();
        record.set("teamName", team["teamName"]);
        lists.append(record);
    }
    auto r = Value::dictionary();
    r.set("lists", lists);
    return r;
}

Value teamInfo(StandinServer& server, const Request& r) {
    Value team = findBy(server.data(kSet)["teams"], "teamName", r.field("strTeamName"));
    // An unknown team is answered with an empty Value, not with a dictionary of empty figures.
    if (!team) return {};
    auto figures = Value::dictionary();
    for (const char* key : {"inpassrate", "outpassrate", "intepassrate", "satisfied", "preconrate"})
        figures.set(key, team[key]);
    return figures;
}

Value teamMembers(StandinServer& server, const Request& r) {
    const Value set = server.data(kSet);
    auto result = Value::dictionary();
    result.set("lists", memberRecords(set, findBy(set["teams"], "teamName", r.field("strTeamName")), "name", "teamnum"));
    return result;
}

Value teacherInfo(StandinServer& server, const Request& r) {
    Value coach = findBy(server.data(kSet)["coaches"], "teamnum", r.field("strTeaNo"));
    if (!coach) return {};
    // The caller already sent this number to name the coach, so the answer carries only the rest
    // of the record.
    coach.remove("teamnum");
    return coach;
}

Value insertTeam(StandinServer& server, const Request& r) {
    const std::string stuId = r.field("strStuId");
    const std::string name = r.field("strTeamName");
    // A team has to be one of the set's, otherwise nothing is recorded. A student who already has
    // a team is not turned away: the new name replaces the old.
    if (stuId.empty() || !findBy(server.data(kSet)["teams"], "teamName", name)) return successOf(false);
    recordTeam(server, stuId, name, false);
    return successOf(true);
}

bool hasSwitched(StandinServer& server, const std::string& stuId) {
    return studentState(server, stuId)["switched"].boolValue();
}

Value checkUpdateTeam(StandinServer& server, const Request& r) {
    auto result = Value::dictionary();
    const std::string stuId = r.field("strStuId");
    // Either "Y" or the refusal text from the set, which a client can show as it is. A missing
    // student id gets the same refusal as a switch already used.
    result.set("canStr", !stuId.empty() && !hasSwitched(server, stuId) ? Value("Y") : server.data(kSet)["refusal"]);
    return result;
}

Value updateTeam(StandinServer& server, const Request& r) {
    const Value set = server.data(kSet);
    const std::string stuId = r.field("strStuId");
    const std::string newTeam = r.field("strTeamNameNew");
    // updateTeam makes its own test of the switch and does not count on checkUpdateTeam having
    // been called. The new team must exist and differ from the old one named in the request, and
    // the reason must be one of the set's.
    bool ok = !stuId.empty() && !hasSwitched(server, stuId) && findBy(set["teams"], "teamName", newTeam) &&
              newTeam != r.field("strTeamNameOld") && contains(set["reasons"], r.field("strReason"));
    if (!ok) return successOf(false);
    recordTeam(server, stuId, newTeam, true);
    // A second change to the same record: recordTeam has stored the team and the flag, and this
    // adds the details of the request beside them.
    changeStudent(server, stuId, [&](Value& state) {
        auto request = Value::dictionary();
        for (const char* key : {"strTeamNameOld", "strReason", "strTeaName"}) request.set(key, r.field(key));
        state.set("switch", request);
    });
    return successOf(true);
}

Value teachersToRate(StandinServer& server, const Request& r) {
    const Value set = server.data(kSet);
    const std::string stuId = r.field("strStuId");
    auto result = Value::dictionary();
    // Without this, an empty id would go on to teamOf and could be answered with the coaches of
    // the default team.
    if (stuId.empty()) {
        result.set("array", Value::array());
        return result;
    }
    result.set("array", memberRecords(set, findBy(set["teams"], "teamName", teamOf(server, set, stuId)), "name", "no"));
    return result;
}

Value rateTeacher(StandinServer& server, const Request& r) {
    const Value set = server.data(kSet);
    const std::string stuId = r.field("strStuId");
    const std::string grade = r.field("strPingJ");
    // The coach may belong to any team; it is enough that the set knows the number. The grade must
    // be one the set lists.
    bool ok = !stuId.empty() && findBy(set["coaches"], "teamnum", r.field("strTeaNo")) && contains(set["grades"], grade);
    // The lower grades come with what was wrong.
    if (ok && grade != "好") ok = !r.field("strJXTD").empty() && !r.field("strJXJN").empty();
    if (!ok) return successOf(false);
    changeStudent(server, stuId, [&](Value& state) {
        Value list = state["evaluations"];
        if (!list.isArray()) {
            list = Value::array();
            // The new list is attached to the state before anything is appended, so the record
            // below reaches the stored data. Rating a coach again adds another record and leaves
            // the earlier one.
            state.set("evaluations", list);
        }
        auto record = Value::dictionary();
        for (const char* key : {"strTeaNo", "strStage", "strPingJ", "strJXTD", "strJXJN"}) record.set(key, r.field(key));
        list.append(record);
    });
    return successOf(true);
}

// The student's records: result "array", and for fees their totals.
Value records(StandinServer& server, const Request& r, const char* member) {
    const Value set = server.data(kSet);
    auto result = Value::dictionary();
    if (r.field("strStuId").empty()) {
        result.set("array", Value::array());
        return result;
    }
    // The member is "exams", "costs" or "rides", as chosen in installJxTeams. The records are the
    // same for every student id; only an empty id gets an empty list.
    result.set("array", expandRecords(set[member]));
    // Made a std::string because == on two char pointers would compare addresses, not text.
    if (std::string(member) == "costs") result.set("totlecost", set["totlecost"]);
    return result;
}

// The school's payment page: the fee item and links that leave for an outside payment
// site, written as "appinterface://" followed by the address without its colon.
Reply payPage(StandinServer& server, const Request& r) {
    std::string body = "<h1>网上支付</h1>";
    body += "<p>缴费项目：" + htmlEscape(r.field("strId")) + "</p>";
    body += "<p>学时：" + htmlEscape(r.field("strSumXS")) + "</p>";
    body += "<p>学员：" + htmlEscape(r.field("strStuId")) + "</p>";
    body += "<p>驾校：" + htmlEscape(r.field("webUrl")) + "</p>";
    const std::string hostAndPath = server.baseUrl().substr(std::string("http://").size()) + "/paysite/pay?order=" +
                                    queryValue(r.field("strId"));
    const Value links = server.data(kSet)["payLinks"];
    for (const auto& link : links.items()) {
        body += "<p><a href=\"appinterface://" + htmlEscape(link["scheme"].stringValue() + "//" + hostAndPath) + "\">" +
                htmlEscape(link["text"].stringValue()) + "</a></p>";
    }
    return Reply::html(htmlDocument("网上支付", body));
}

}  // namespace

void installJxTeams(StandinServer& server) {
    StandinServer* s = &server;
    server.addAction("jx", "getTeaTeamNames", [s](const Request&) { return teamNames(*s); });
    server.addAction("jx", "getTeamInfo", [s](const Request& r) { return teamInfo(*s, r); });
    server.addAction("jx", "getTeamMember", [s](const Request& r) { return teamMembers(*s, r); });
    server.addAction("jx", "GetTeacherInfo", [s](const Request& r) { return teacherInfo(*s, r); });
    server.addAction("jx", "insertTeam", [s](const Request& r) { return insertTeam(*s, r); });
    server.addAction("jx", "checkUpdateTeam", [s](const Request& r) { return checkUpdateTeam(*s, r); });
    server.addAction("jx", "updateTeam", [s](const Request& r) { return updateTeam(*s, r); });
    server.addAction("jx", "getTeachersPJ", [s](const Request& r) { return teachersToRate(*s, r); });
    server.addAction("jx", "TeacherPJ", [s](const Request& r) { return rateTeacher(*s, r); });
    server.addAction("jx", "getExamList", [s](const Request& r) { return records(*s, r, "exams"); });
    server.addAction("jx", "getCostList", [s](const Request& r) { return records(*s, r, "costs"); });
    server.addAction("jx", "getBusList", [s](const Request& r) { return records(*s, r, "rides"); });
    // Registered through addReplyAction because payPage returns a complete HTML Reply, where the
    // other actions return a Value.
    server.addReplyAction("jx", "pay.jsp", [s](const Request& r) { return payPage(*s, r); });
}

}  // namespace qy::standin
