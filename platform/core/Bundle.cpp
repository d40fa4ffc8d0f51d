/*
 * Finds resource files under one root folder and reads the Info.plist dictionary and PNG
 * dimensions. Resource and image lookups build a relative name, refuse one that is absolute or
 * contains a ".." part, and answer only with a regular file that exists at that moment. Without a
 * root from setMainRoot(), the default is worked out again on each call, while the dictionary is
 * kept until setMainRoot() drops it. One non-recursive mutex guards both, so code that holds it
 * must not call rootPath().
 */
#include "platform/core/Bundle.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"

#ifndef QY_SOURCE_RESOURCES
#define QY_SOURCE_RESOURCES ""
#endif

namespace platform {

namespace {
namespace fs = std::filesystem;

bool isDir(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

bool isFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string defaultRoot() {
    // A QY_RESOURCES that names no directory is passed over, not reported.
    if (const char* env = std::getenv("QY_RESOURCES"); env && isDir(env)) return env;
    if (isDir(QY_SOURCE_RESOURCES)) return QY_SOURCE_RESOURCES;
    std::error_code ec;
    // On Linux this link names the running program, so the folder beside it is found whatever the
    // working directory is.
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = (exe.parent_path() / "resources").string();
        if (isDir(beside)) return beside;
    }
    return QY_SOURCE_RESOURCES;
}

// A resource name comes from app code, but keep it inside the bundle all the same.
bool safeRelative(const std::string& rel) {
    if (rel.empty() || rel.front() == '/') return false;
    // Compares whole path parts: "a/../b" is refused, while "a..b" is an ordinary name.
    for (auto& part : fs::path(rel))
        if (part == "..") return false;
    // A NUL would end the path early once it reaches the system as a C string, so the file opened
    // would not be the name checked here.
    return rel.find('\0') == std::string::npos;
}

std::string stripPng(std::string name) {
    // Case-sensitive, and a name that is just ".png" stays as it is, so the result is empty only
    // for an empty name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return name;
}
}  // namespace

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

void Bundle::setMainRoot(std::string path) {
    Bundle& b = main();
    std::lock_guard lock(b.m_mutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    b.m_root = std::move(path);
    // Dropped under the same lock that changes the root, so the next infoDictionary() reads the
    // plist of the new one.
    b.m_infoLoaded = false;
    b.m_info = Value();
}

std::string Bundle::rootPath() const {
    std::lock_guard lock(m_mutex);
    return m_root.empty() ? defaultRoot() : m_root;
}

Value Bundle::infoDictionary() const {
    // rootPath() takes m_mutex itself, so it has to run before the lock below; the other order
    // would lock the mutex twice on one thread.
    std::string root = rootPath();
    std::lock_guard lock(m_mutex);
    if (!m_infoLoaded) {
        m_info = PropertyList::readDictionary(root + "/Info.plist");
        // A failed read is cached as an empty dictionary too, so the file is not tried again until
        // setMainRoot() is called.
        if (!m_info) m_info = Value::dictionary();
        m_infoLoaded = true;
    }
    return m_info;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const { return infoDictionary()[key]; }

std::string Bundle::version() const { return infoDictionary()["CFBundleVersion"].stringValue(); }

std::string Bundle::identifier() const {
    std::string id = infoDictionary()["CFBundleIdentifier"].stringValue();
    return id.empty() ? "com.tarnex.qingyu" : id;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subdirectory) const {
    std::string file = name;
    // The type works with or without its dot: "json" and ".json" both turn "main" into
    // "main.json".
    if (!type.empty()) file += (type.front() == '.' ? "" : ".") + type;
    std::string rel = subdirectory.empty() ? file : subdirectory + "/" + file;
    // The name is tested by itself because an empty one with type "json" would give ".json", which
    // safeRelative() accepts.
    if (name.empty() || !safeRelative(rel)) return std::nullopt;
    std::string full = rootPath() + "/" + rel;
    if (!isFile(full)) return std::nullopt;
    return full;
}

bool Bundle::hasResource(const std::string& name, const std::string& type) const {
    return pathForResource(name, type).has_value();
}

std::optional<std::string> Bundle::pathForInterfaceFile(const std::string& name) const {
    return pathForResource(name, "json", "ui");
}

std::optional<ImageResource> Bundle::imageResource(const std::string& name) const {
    std::string base = stripPng(name);
    if (base.empty() || !safeRelative(base)) return std::nullopt;
    int deviceScale = int(std::lround(DeviceProfile::current().scale));
    // the device's own scale first, then sharper variants, then the plain file
    std::vector<int> scales;
    // A device scale of 2 gives the order 2, 3; a scale of 4 gives 4, 3, 2. The loop below skips
    // the device's scale so that it is not tried twice.
    if (deviceScale >= 2) scales.push_back(deviceScale);
    for (int s = 3; s >= 2; --s)
        if (s != deviceScale) scales.push_back(s);
    std::string root = rootPath();
    for (const std::string& folder : {root + "/images/", root + "/"}) {
        for (int s : scales) {
            std::string p = folder + base + "@" + std::to_string(s) + "x.png";
            if (isFile(p)) return ImageResource{p, double(s)};
        }
        if (isFile(folder + base + ".png")) return ImageResource{folder + base + ".png", 1};
    }
    return std::nullopt;
}

std::optional<std::string> Bundle::pathForImage(const std::string& name) const {
    auto r = imageResource(name);
    if (!r) return std::nullopt;
    return r->path;
}

std::optional<std::pair<int, int>> Bundle::pngPixelSize(const std::string& path) {
    auto bytes = FileIO::readFile(path, 64u << 20);
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, 4
    // of width and 4 of height. The IHDR chunk has to come first, which is why fixed offsets are
    // enough.
    if (!bytes || bytes->size() < 24 || !std::equal(sig, sig + 8, bytes->begin())) return std::nullopt;
    if (std::string(bytes->begin() + 12, bytes->begin() + 16) != "IHDR") return std::nullopt;
    auto be32 = [&](size_t at) {
        // PNG stores numbers high byte first: 00 00 01 02 reads as 258. The casts come before the
        // shifts because a byte would otherwise be promoted to int, where a shift by 24 can reach
        // the sign bit.
        return (uint32_t((*bytes)[at]) << 24) | (uint32_t((*bytes)[at + 1]) << 16) |
               (uint32_t((*bytes)[at + 2]) << 8) | uint32_t((*bytes)[at + 3]);
    };
    uint32_t w = be32(16), h = be32(20);
    // The limit of 1048576 per side also keeps both values within int for the casts below.
    if (w == 0 || h == 0 || w > 1u << 20 || h > 1u << 20) return std::nullopt;
    return std::make_pair(int(w), int(h));
}

}  // namespace platform
