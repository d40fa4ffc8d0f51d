#pragma once
// Start-up steps that reach into optional parts of the app (the map kit, the position
// service), kept apart so the launch sequence reads in order.

namespace qy {

class AppHooks {
public:
    // Starts the map view kit with its access key and no delegate, and clears the position
    // service's last fix. A failed start is ignored.
    static void startMapKit();
};

}  // namespace qy
