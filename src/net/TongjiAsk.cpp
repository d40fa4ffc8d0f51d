#include "net/TongjiAsk.h"

#include <cstdio>
#include <cstdlib>

#include "net/NetLog.h"
#include "platform/core/DeviceProfile.h"

namespace qy {

std::string TongjiAsk::osVersionText() {
    const std::string version = platform::DeviceProfile::current().systemVersion;
    // Read as the platform's floatValue: the leading number ("8.4.1" gives 8.4).
    const float v = std::strtof(version.c_str(), nullptr);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", double(v));
    return buf;
}

void TongjiAsk::myAsk(const platform::Value& item, const platform::Value& itemValue) {
    if (!delegate()) {
        if (auto self = weak_from_this().lock()) setDelegate(std::static_pointer_cast<TongjiAsk>(self));
    }
    const std::pair<const char*, platform::Value> fields[] = {
        {"item", item},
        {"itemValue", itemValue},
        {"type", "IOS"},
        {"osVersion", osVersionText()},
        {"model", "iphone5"},
    };
    platform::Value form = platform::Value::dictionary();
    for (const auto& [name, value] : fields) {
        if (value.isNull()) break;
        form.set(name, value);
    }
    setAction("statistic");
    netDebugLog(action());
    // The bridge only points at its delegate: the transfer holds the sender until the
    // outcome, so one made, sent and let go lives that long, and no longer.
    if (!service()) setService(std::make_shared<HttpService>());
    service()->asyncPostServiceKeeping(requestUrl(), form, delegate(), weak_from_this().lock());
}

void TongjiAsk::requestJsonFinished(const platform::Value& /*json*/, const std::string& /*address*/) {
    netDebugLog("ddd");
}

void TongjiAsk::requestError(const ServiceError& /*error*/, const std::string& /*address*/) {
    netDebugLog("eee");
}

}  // namespace qy
