// The charter and rental module "zcsys": vehicle types, the vehicles of a type, one vehicle's
// photos and details, and the service items with their texts.

#include "standin/StandinServer.h"

namespace qy::standin {

using platform::Value;

namespace {

Value arrayResult(Value items) {
    auto result = Value::dictionary();
    result.set("array", items.isArray() ? std::move(items) : Value::array());
    return result;
}

// (each loop holds the data first: items() refers into it)
Value vehicleTypes(StandinServer& server) {
    const Value data = server.data("zcsys");
    auto out = Value::array();
    for (const auto& t : data["types"].items())
        out.append(Value::dictionary({{"classname", t["classname"]}, {"classid", t["classid"]}}));
    return arrayResult(out);
}

Value vehiclesOfType(StandinServer& server, const Request& r) {
    const std::string type = r.field("classid");
    const Value data = server.data("zcsys");
    auto out = Value::array();
    for (const auto& v : data["vehicles"].items()) {
        if (v["type"].stringValue() != type) continue;
        out.append(server.expand(Value::dictionary({{"pic", v["pic"]}, {"title", v["title"]}, {"classid", v["classid"]}})));
    }
    return arrayResult(out);
}

// Asked by "classid" from the photo album and by "title" from the details page; the
// details come as a list holding one dictionary.
Value vehicleInfo(StandinServer& server, const Request& r) {
    const std::string id = r.field("classid"), title = r.field("title");
    const Value data = server.data("zcsys");
    for (const auto& v : data["vehicles"].items()) {
        const bool byId = !id.empty() && v["classid"].stringValue() == id;
        const bool byTitle = !title.empty() && v["title"].stringValue() == title;
        if (!byId && !byTitle) continue;
        auto pics = Value::array();
        const Value stored = v["pics"];
        for (const auto& p : stored.items()) pics.append(Value::dictionary({{"pic", server.expand(p)}}));
        auto details = Value::dictionary({{"title", v["title"]}, {"youhou", v["youhou"]},
                                          {"xinglicang", v["xinglicang"]}, {"fueltype", v["fueltype"]}});
        auto result = Value::dictionary();
        result.set("pics", pics);
        result.set("array", Value::array({details}));
        return result;
    }
    auto result = Value::dictionary();
    result.set("pics", Value::array());
    return result;
}

Value serviceItems(StandinServer& server) {
    const Value data = server.data("zcsys");
    auto out = Value::array();
    for (const auto& item : data["items"].items())
        out.append(Value::dictionary({{"classname", item["classname"]}, {"description", item["description"]}}));
    return arrayResult(out);
}

Value serviceItem(StandinServer& server, const Request& r) {
    const std::string name = r.field("classname");
    const Value data = server.data("zcsys");
    for (const auto& item : data["items"].items())
        if (item["classname"].stringValue() == name)
            return Value::dictionary({{"classname", item["classname"]}, {"contents", item["contents"]}});
    return Value::dictionary({{"classname", name}, {"contents", ""}});
}

}  // namespace

void installZcsys(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addAction("zcsys", "getCXSort", [s](const Request&) { return vehicleTypes(*s); });
    server.addAction("zcsys", "getCXInfoList", [s](const Request& r) { return vehiclesOfType(*s, r); });
    server.addAction("zcsys", "getCXInfo", [s](const Request& r) { return vehicleInfo(*s, r); });
    server.addAction("zcsys", "getZCSort", [s](const Request&) { return serviceItems(*s); });
    server.addAction("zcsys", "getZCInfo", [s](const Request& r) { return serviceItem(*s, r); });
}

}  // namespace qy::standin
