#pragma once
// The main screen: its size in points and its scale, those of the device the app believes
// it runs on (DeviceProfile). The app's layout and its tall-screen interface files depend
// on both.

#include "platform/core/DeviceProfile.h"
#include "platform/geometry/Geometry.h"

namespace platform {

class Screen {
public:
    static Screen& main() {
        static Screen screen;
        return screen;
    }

    Rect bounds() const {
        const auto& d = DeviceProfile::current();
        return Rect(0, 0, d.screenWidth, d.screenHeight);
    }
    // The bounds less the status bar (20 points at the top).
    Rect applicationFrame() const {
        Rect b = bounds();
        return Rect(0, 20, b.width(), b.height() - 20);
    }
    double scale() const { return DeviceProfile::current().scale; }

private:
    Screen() = default;
};

}  // namespace platform
