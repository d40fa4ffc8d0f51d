#pragma once
// The map kit's resource bundle, "mapapi.bundle" inside the app bundle, with the kit's
// images (e.g. "images/icon_center_point.png").

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;

class MapBundle {
public:
    // The bundles the kit has loaded (just its own); pages look theirs up by path.
    static const std::vector<std::shared_ptr<MapBundle>>& loadedBundles();
    // The first loaded bundle whose path contains the text, or none.
    static std::shared_ptr<MapBundle> findBundle(const std::string& pathPart);

    explicit MapBundle(std::string path) : m_path(std::move(path)) {}
    const std::string& bundlePath() const { return m_path; }
    // "images/icon_center_point", "png" → its path, or none when absent. Names that would
    // leave the bundle give none.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    // The image file of that name (its @2x form when the screen wants one), or none.
    std::shared_ptr<Image> image(const std::string& name, const std::string& type = "png") const;

private:
    std::string m_path;
};

}  // namespace platform
