#include "app/AppHooks.h"

#include <memory>

#include "platform/core/Settings.h"
#include "platform/kits/MapManager.h"

namespace qy {

void AppHooks::startMapKit() {
    // held for the life of the process; the start's answer is not looked at
    static auto manager = std::make_shared<platform::MapManager>();
    manager->start(platform::Settings::shared().mapKitAccessKey());
}

}  // namespace qy
