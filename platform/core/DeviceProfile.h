#pragma once
// The phone the app believes it runs on. Default: a 320 x 568 point screen at scale 2,
// system 8.4, multitasking. Tests and the program's --device flag choose another.
// Read on the main loop; set it before the app starts.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DeviceProfile {
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.4";
    double screenWidth = 320;   // points
    double screenHeight = 568;  // points
    double scale = 2;
    std::string machine = "iPhone6,2";
    std::string model = "iPhone";
    std::string idiom = "phone";
    bool multitaskingSupported = true;

    // "8.4" → 8.4, "7.1.2" → 7.1 (major.minor), as the app compares versions.
    double systemVersionNumber() const;
    // A stable UUID text made once per app home and kept in it.
    std::string vendorIdentifier() const;

    static const DeviceProfile& current();
    static void setCurrent(DeviceProfile profile);
    static void reset();

    // "320x480@2,7.1" (width x height in points, @scale, comma, system version); the scale
    // and the version may be left out. None for anything malformed.
    static std::optional<DeviceProfile> parse(std::string_view text);
};

}  // namespace platform
