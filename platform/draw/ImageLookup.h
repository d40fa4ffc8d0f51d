#pragma once
// Where named images come from and how image files are written, kept apart from Image so
// the lookup rules sit in one place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FoundImage {
    std::string path;
    double scale = 1;  // from the file's @2x/@3x suffix
};

// The bundle file for an image name ("back", "back.png", "main_bg.jpg"), preferring the
// variant for the screen's scale. A ".jpg" name may be kept as a PNG of the same base name.
std::optional<FoundImage> findBundleImage(const std::string& name);

bool writeBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace platform
