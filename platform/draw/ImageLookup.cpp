#include "platform/draw/ImageLookup.h"

#include "platform/core/Bundle.h"
#include "platform/core/FileIO.h"

namespace platform {

namespace {

// The scale a name states itself ("icon@2x.png" is a scale-2 image), or 0.
double statedScale(const std::string& name) {
    std::string base = name.substr(0, name.rfind('.'));
    if (base.size() >= 3 && base[base.size() - 3] == '@' && base.back() == 'x') {
        char d = base[base.size() - 2];
        if (d >= '1' && d <= '9') return double(d - '0');
    }
    return 0;
}

}  // namespace

std::optional<FoundImage> findBundleImage(const std::string& name) {
    if (auto r = Bundle::main().imageResource(name)) {
        if (double s = statedScale(name); s > 0) r->scale = s;
        return FoundImage{r->path, r->scale};
    }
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
