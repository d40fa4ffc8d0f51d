#include "platform/draw/ImageLookup.h"

#include "platform/core/Bundle.h"
#include "platform/core/FileIO.h"

namespace platform {

std::optional<FoundImage> findBundleImage(const std::string& name) {
    if (auto r = Bundle::main().imageResource(name)) return FoundImage{r->path, r->scale};
    // Photo-like images are named ".jpg" by the pages; the bundle keeps them as PNG files of
    // the same base name (we decode PNG only).
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    std::string ext = name.substr(dot + 1);
    if (ext != "jpg" && ext != "jpeg") return std::nullopt;
    if (auto r = Bundle::main().imageResource(name.substr(0, dot))) return FoundImage{r->path, r->scale};
    return std::nullopt;
}

bool writeBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return FileIO::writeFileAtomically(path, Bytes(bytes.begin(), bytes.end()));
}

}  // namespace platform
