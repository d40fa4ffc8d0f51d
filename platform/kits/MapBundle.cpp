/*
 * Finds resource files and images inside mapapi.bundle under the main bundle's root. image()
 * resolves its file names through pathForResource(), which gives a path only for an existing
 * regular file.
 */
#include "platform/kits/MapBundle.h"

#include <filesystem>

#include "platform/core/Bundle.h"
#include "platform/draw/Image.h"
#include "platform/view/Screen.h"

namespace platform {

// The list is rebuilt when the main bundle's root changes, so a reference to an element should not
// be kept across calls.
const std::vector<std::shared_ptr<MapBundle>>& MapBundle::loadedBundles() {
    static std::vector<std::shared_ptr<MapBundle>> bundles;
    std::string path = Bundle::main().rootPath() + "/mapapi.bundle";
    // the main bundle may be pointed elsewhere (tests): follow it
    if (bundles.empty() || bundles.front()->bundlePath() != path) bundles = {std::make_shared<MapBundle>(path)};
    return bundles;
}

std::shared_ptr<MapBundle> MapBundle::findBundle(const std::string& pathPart) {
    for (auto& b : loadedBundles())
        if (b->bundlePath().find(pathPart) != std::string::npos) return b;
    return nullptr;
}

std::optional<std::string> MapBundle::pathForResource(const std::string& name, const std::string& type) const {
    if (name.empty()) return std::nullopt;
    std::filesystem::path rel(type.empty() ? name : name + "." + type);
    // Joining an absolute path would replace m_path altogether.
    if (rel.is_absolute()) return std::nullopt;
    // Compares whole path components, so "../a" is refused while "a..b" passes.
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    auto full = std::filesystem::path(m_path) / rel;
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    return full.string();
}

std::shared_ptr<Image> MapBundle::image(const std::string& name, const std::string& type) const {
    double scale = Screen::main().scale();
    if (scale >= 2) {
        if (auto p = pathForResource(name + "@2x", type)) {
            auto img = Image::fromFile(*p, 2);
            if (img) img->name = name;
            return img;
        }
    }
    if (auto p = pathForResource(name, type)) {
        auto img = Image::fromFile(*p, 1);
        if (img) img->name = name;
        return img;
    }
    return nullptr;
}

}  // namespace platform
