#pragma once
// The map kit's manager: started once at launch with the access key. The key is only checked
// for presence (there is no map service to show it to). Starting also makes sure a position
// is configured for the location source.

#include <memory>
#include <string>

namespace platform {

// Receives the kit's general events (network and permission state); the app gives none.
class MapGeneralDelegate {
public:
    virtual ~MapGeneralDelegate() = default;
};

class MapManager {
public:
    // True when the kit could start with the key.
    bool start(const std::string& accessKey, std::weak_ptr<MapGeneralDelegate> delegate = {});
    bool isStarted() const { return m_started; }
    // Whether any manager in the process has started the kit.
    static bool kitStarted();

private:
    bool m_started = false;
    std::weak_ptr<MapGeneralDelegate> m_delegate;
};

}  // namespace platform
