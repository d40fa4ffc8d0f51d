/*
 * Sorts the current device profile into one of the enum's classes; the profile is read again at
 * each call and nothing is cached.
 */
#include "ui/Resolutions.h"

#include "platform/core/DeviceProfile.h"

namespace qy {

int Resolutions::currentResolution() {
    const auto& d = platform::DeviceProfile::current();
    bool hasScale = d.scale > 0;
    if (isRunningOniPhone()) {
        if (!hasScale) return IPhoneStandard;
        // Points times scale: 480 at scale 2 gives 960, still IPhoneRetina; 568 gives 1136, so
        // IPhoneRetina4.
        double pixels = d.screenHeight * d.scale;
        if (pixels <= 480) return IPhoneStandard;
        if (pixels <= 960) return IPhoneRetina;
        return IPhoneRetina4;
    }
    return hasScale ? IPadRetina : IPadStandard;
}

bool Resolutions::isRunningOniPhone5() { return currentResolution() == IPhoneRetina4; }

bool Resolutions::isRunningOniPhone() {
    const auto& idiom = platform::DeviceProfile::current().idiom;
    return idiom.empty() || idiom == "phone";
}

}  // namespace qy
