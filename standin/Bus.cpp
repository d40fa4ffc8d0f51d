// Module "bus" of the operator's web services, over the sample city of bus.json: the
// stations of a line in both directions, the buses on it, lines by name, lines through a
// station, stations near a point and the evaluation form.
//
// Buses move one station along their direction on every positions ask for that line and
// direction (not on wall time: the app runs on a virtual clock). Tests set exact positions
// by changing a line's "buses" and stop the movement with "moving": false.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

using platform::Value;

const char* directionKey(bool up) { return up ? "shangxing" : "xiaxing"; }

Value findLine(const Value& bus, const std::string& id) {
    for (const auto& line : bus["lines"].items())
        if (line["runPathId"].stringValue() == id) return line;
    return {};
}

// A line as the search lists show it: name, id and the terminals of the up direction.
Value lineRow(const Value& line) {
    auto row = Value::dictionary();
    row.set("runPathName", line["runPathName"]);
    row.set("runPathId", line["runPathId"]);
    const Value up = line["shangxing"];
    row.set("startName", up.count() ? up[size_t(0)]["busStationName"] : Value(""));
    row.set("endName", up.count() ? up[up.count() - 1]["busStationName"] : Value(""));
    return row;
}

// The line through one of its stations, in the direction the station belongs to.
Value stationRow(const Value& line, const Value& station, bool up) {
    Value row = lineRow(line);
    row.set("curName", station["busStationName"]);
    row.set("busStationId", station["busStationId"]);
    row.set("flag", up ? "1" : "2");
    return row;
}

Reply searchSSR(StandinServer& server, const Request& r) {
    Value line = findLine(server.data("bus"), r.field("rpId"));
    if (!line) return Reply::failure("线路不存在", "404");
    auto result = Value::dictionary();
    result.set("shangxing", line["shangxing"].isArray() ? line["shangxing"] : Value::array());
    result.set("xiaxing", line["xiaxing"].isArray() ? line["xiaxing"] : Value::array());
    result.set("roundRunPath", line["roundRunPath"].isNull() ? Value("1") : line["roundRunPath"]);
    return Reply::envelope(result);
}

// Answers where the buses are now, then moves each one station on (back to the first
// after the last), all under the data lock so concurrent asks each see one step.
Value gpsForRPF(StandinServer& server, const Request& r) {
    const std::string id = r.field("rpId");
    const bool up = r.field("flag") != "3";
    auto lists = Value::array();
    server.updateData("bus", [&](Value& bus) {
        for (const auto& line : bus["lines"].items()) {
            if (line["runPathId"].stringValue() != id) continue;
            const Value stations = line[directionKey(up)];
            const int64_t n = int64_t(stations.count());
            Value buses = line["buses"][up ? "up" : "down"];
            if (n == 0) break;
            for (size_t i = 0; i < buses.count(); ++i) {
                Value b = buses[i];
                int64_t sn = std::clamp<int64_t>(b["voiceSn"].intValue(), 1, n);
                auto record = Value::dictionary();
                record.set("busStationId", stations[size_t(sn - 1)]["busStationId"]);
                record.set("voiceSn", std::to_string(sn));
                record.set("outstate", b["outstate"].isNull() ? Value("0") : b["outstate"]);
                lists.append(record);
                if (bus["moving"].boolValue() && b.isDict()) b.set("voiceSn", std::to_string(sn % n + 1));
            }
            break;
        }
    });
    auto result = Value::dictionary();
    result.set("lists", lists);
    return result;
}

Value allStationOfRPName(StandinServer& server, const Request& r) {
    const std::string name = r.field("name");
    auto lines = Value::array();
    const Value bus = server.data("bus");  // items() refers into it
    for (const auto& line : bus["lines"].items())
        if (!name.empty() && line["runPathName"].stringValue().find(name) != std::string::npos)
            lines.append(lineRow(line));
    auto result = Value::dictionary();
    result.set("lines", lines);
    return result;
}

// Every line and direction with a station the test accepts, one row per station.
template <class Accept>
Value linesThrough(StandinServer& server, Accept accept) {
    auto rows = Value::array();
    const Value bus = server.data("bus");  // items() refers into it
    for (const auto& line : bus["lines"].items())
        for (bool up : {true, false})
            for (const auto& station : line[directionKey(up)].items())
                if (accept(station)) rows.append(stationRow(line, station, up));
    return rows;
}

Value stationsRPByName(StandinServer& server, const Request& r) {
    const std::string name = r.field("name");
    auto result = Value::dictionary();
    result.set("lines", linesThrough(server, [&](const Value& s) {
        return !name.empty() && s["busStationName"].stringValue().find(name) != std::string::npos;
    }));
    return result;
}

// The result is the list itself.
Value stationsRPById(StandinServer& server, const Request& r) {
    const std::string id = r.field("id");
    return linesThrough(server, [&](const Value& s) { return !id.empty() && s["busStationId"].stringValue() == id; });
}

double metresBetween(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kRad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Stations within "lim" metres of the point, nearest first.
Value getStations(StandinServer& server, const Request& r) {
    const double lat = Value(r.field("latitude")).doubleValue();
    const double lon = Value(r.field("longitude")).doubleValue();
    const double lim = Value(r.field("lim")).doubleValue();
    std::vector<std::pair<double, Value>> near;
    const Value bus = server.data("bus");  // items() refers into it
    for (const auto& stop : bus["stops"].items()) {
        double d = metresBetween(lat, lon, stop["lat"].doubleValue(), stop["lon"].doubleValue());
        if (d <= lim) near.emplace_back(d, stop);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto array = Value::array();
    for (auto& [d, stop] : near) array.append(stop);
    auto result = Value::dictionary();
    result.set("array", array);
    return result;
}

Value pingJ(StandinServer& server, const Request& r) {
    auto entry = Value::dictionary();
    for (const char* f : {"pingJ1", "pingJ2", "pingJ3", "pingJ4", "pingJ5"}) entry.set(f, r.field(f));
    server.updateData("busEvaluations", [&](Value& list) {
        if (!list.isArray()) list = Value::array();
        list.append(entry);
    });
    auto result = Value::dictionary();
    result.set("success", "1");
    result.set("message", "评价成功");
    return result;
}

}  // namespace

void installBus(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addReplyAction("bus", "searchSSR", [s](const Request& r) { return searchSSR(*s, r); });
    server.addAction("bus", "gpsForRPF", [s](const Request& r) { return gpsForRPF(*s, r); });
    server.addAction("bus", "allStationOfRPName", [s](const Request& r) { return allStationOfRPName(*s, r); });
    server.addAction("bus", "stationsRPByName", [s](const Request& r) { return stationsRPByName(*s, r); });
    server.addAction("bus", "stationsRPById", [s](const Request& r) { return stationsRPById(*s, r); });
    server.addAction("bus", "getStations", [s](const Request& r) { return getStations(*s, r); });
    server.addAction("bus", "pingJ", [s](const Request& r) { return pingJ(*s, r); });
}

}  // namespace qy::standin
