/*
 * Starting with a non-empty key sets the manager's own flag and a process-wide one that kitStarted
 * reads; an empty key returns before either is touched.
 */
#include "platform/kits/MapManager.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/kits/LocationSource.h"

namespace platform {

namespace {
bool& startedFlag() {
    static bool started = false;
    return started;
}
}  // namespace

bool MapManager::start(const std::string& accessKey, std::weak_ptr<MapGeneralDelegate> delegate) {
    m_delegate = std::move(delegate);
    if (accessKey.empty()) {
        Log::debug("map", "map kit not started: no access key");
        return false;
    }
    auto& settings = Settings::shared();
    // The default goes in just when nothing is stored, so a position already configured survives a
    // start.
    if (settings.get(ConfiguredLocationSource::kSettingKey).isNull())
        settings.set(ConfiguredLocationSource::kSettingKey, ConfiguredLocationSource::kDefaultPosition);
    m_started = true;
    startedFlag() = true;
    return true;
}

bool MapManager::kitStarted() { return startedFlag(); }

}  // namespace platform
