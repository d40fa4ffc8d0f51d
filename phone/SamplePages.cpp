// Pages that only open with data (a line, two stations), made ready for `open` with lines of
// the stand-in's sample city, so the program can reach them before the bus search does.

#include "bus/FanganViewController.h"
#include "bus/GpsCarViewController.h"
#include "bus/GpsViewController.h"
#include "platform/view/ClassRegistry.h"

namespace qy::phone {
namespace {

using platform::Value;

Value line(const char* id, const char* name, const char* start, const char* end) {
    return Value::dictionary({{"runPathId", id}, {"runPathName", name}, {"startName", start}, {"endName", end}});
}

// A row of the lines through a station: the record carries the station and the direction.
Value lineAt(const char* id, const char* name, const char* start, const char* end, const char* stationId,
             const char* station) {
    Value row = line(id, name, start, end);
    row.set("busStationId", stationId);
    row.set("curName", station);
    row.set("flag", "1");
    return row;
}

void linePage(const std::string& name, Value record) {
    platform::ClassRegistry::shared().registerViewController(name, [record](const std::string&) {
        return GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, record, true,
                                                  record["busStationId"], record["curName"]);
    });
}

[[maybe_unused]] const bool registered = [] {
    linePage("SampleLine1Page", lineAt("1", "1路", "火车站", "晴屿大学", "20010", "南站"));
    linePage("SampleLine18Page", line("18", "18路", "南站", "晴屿大学"));
    linePage("SampleLoopLinePage", line("66", "66路环线", "火车站", "火车站"));
    linePage("SampleLongLinePage", lineAt("45", "45路", "火车站", "终点站（北）", "20124", "长线30站"));
    linePage("SampleNoBusLinePage", line("26", "26路", "晴屿大学", "水库"));
    auto& registry = platform::ClassRegistry::shared();
    registry.registerViewController("SampleOlderLinePage", [](const std::string&) {
        auto page = std::make_shared<GpsViewController>();
        page->loadRunPath(line("1", "1路", "火车站", "晴屿大学"));
        return std::static_pointer_cast<platform::ViewController>(page);
    });
    registry.registerViewController("SampleTransferPage", [](const std::string&) {
        return std::static_pointer_cast<platform::ViewController>(
            FanganViewController::initWithName("FanganViewController", nullptr, "火车站", "晴屿大学"));
    });
    // names long enough to wrap the header
    registry.registerViewController("SampleLongNamesTransferPage", [](const std::string&) {
        return std::static_pointer_cast<platform::ViewController>(
            FanganViewController::initWithName("FanganViewController", nullptr, "市民广场", "晴屿国际会展中心"));
    });
    return true;
}();

}  // namespace
}  // namespace qy::phone
