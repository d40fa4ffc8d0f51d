#pragma once
// The app bundle: the resources/ folder (Info.plist, images, interface files, settings).
// Root, first found: setMainRoot(), $QY_RESOURCES, the source tree's resources/ (compiled in),
// "resources" beside the program.

#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {

struct ImageResource {
    std::string path;
    double scale = 1;  // 2 for name@2x.png, 3 for name@3x.png
};

class Bundle {
public:
    static Bundle& main();
    // Points the main bundle somewhere else (installed program, tests); empty restores the default.
    static void setMainRoot(std::string path);

    std::string rootPath() const;
    // Info.plist as a dictionary (empty when missing or corrupt). Cached after the first read.
    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(const std::string& key) const;
    // CFBundleVersion, the version the app reports.
    std::string version() const;
    std::string identifier() const;

    // "name" + "." + type (type may be empty when name carries its extension), in the root or
    // in a sub-folder; none when absent. Names that would leave the bundle give none.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subdirectory = {}) const;
    bool hasResource(const std::string& name, const std::string& type) const;
    // Interface files: resources/ui/<name>.json.
    std::optional<std::string> pathForInterfaceFile(const std::string& name) const;
    // Images by name with or without ".png", from resources/images/ and then the root
    // (so "mapapi.bundle/images/x" works). Prefers the variant for the device's scale.
    std::optional<ImageResource> imageResource(const std::string& name) const;
    std::optional<std::string> pathForImage(const std::string& name) const;
    // Width and height in pixels from a PNG file's header.
    static std::optional<std::pair<int, int>> pngPixelSize(const std::string& path);

private:
    Bundle() = default;
    mutable std::mutex m_mutex;
    std::string m_root;
    mutable bool m_infoLoaded = false;
    mutable Value m_info;
};

}  // namespace platform
