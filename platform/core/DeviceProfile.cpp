/*
 * Keeps the profile of the device the app runs as (screen size, scale, system version) in one
 * process-wide object, and an identifier in a file of its own. parse() builds a profile from text
 * and leaves the shared one alone; setCurrent() puts a profile into effect. current() returns a
 * reference to the shared object, so a later setCurrent() or reset() changes what that reference
 * shows. The identifier follows AppHome's library folder and does not depend on the profile.
 */
#include "platform/core/DeviceProfile.h"

#include <openssl/rand.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/SaveQueue.h"

namespace platform {

namespace {
DeviceProfile& stored() {
    static DeviceProfile profile;
    return profile;
}

bool parseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole text: "2x" stops at the "x" and is refused. from_chars also
    // takes no leading space or plus sign and ignores the locale.
    return ec == std::errc() && end == s.data() + s.size();
}

bool looksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // The dashes split the 32 hex digits into groups of 8, 4, 4, 4 and 12, which makes 36
        // characters.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::string newUuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        for (auto& c : b) c = static_cast<unsigned char>(std::rand());
    }
    // Only the high bits are replaced: 0xA7 becomes 0x47 here, and 0xFF becomes 0xBF in the next
    // line. The third group thus starts with 4 and the fourth with 8, 9, A or B.
    b[6] = (b[6] & 0x0f) | 0x40;  // version 4
    b[8] = (b[8] & 0x3f) | 0x80;  // RFC 4122 variant
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}
}  // namespace

double DeviceProfile::systemVersionNumber() const {
    // major.minor only: "7.1.2" reads as 7.1
    auto first = systemVersion.find('.');
    std::string_view s = systemVersion;
    if (first != std::string::npos) {
        auto second = systemVersion.find('.', first + 1);
        if (second != std::string::npos) s = s.substr(0, second);
    }
    // Text that does not start with a number gives 0.
    return std::strtod(std::string(s).c_str(), nullptr);
}

std::string DeviceProfile::vendorIdentifier() const {
    // Guards the map below and makes finding or creating an identifier one step, so two threads
    // cannot each make their own. Being static, it is usable in the writer's lambda without a
    // capture.
    static std::mutex m;
    std::lock_guard lock(m);
    std::string path = AppHome::libraryPath() + "/device-vendor-id";
    if (auto text = FileIO::readText(path, 256)) {
        std::string id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        // Content that is not a UUID counts as missing, and a new identifier then replaces it.
        if (looksLikeUuid(id)) return id;
    }
    // A new one is written off the main loop (the write waits for the disk); until it is
    // there, this answers it from memory.
    static auto* unwritten = new std::map<std::string, std::string>();
    // Keyed by path because AppHome::setRoot() can move the library folder, and each folder has
    // its own identifier.
    if (auto it = unwritten->find(path); it != unwritten->end()) return it->second;
    std::string id = newUuid();
    (*unwritten)[path] = id;
    // perform() is called with m held, so the lambda must not run inside that call: it locks m
    // too. It does so only after the write, which keeps callers from waiting for the disk.
    SaveQueue::shared().perform([path, id] {
        FileIO::writeFileAtomically(path, std::string_view(id + "\n"));
        std::lock_guard lock(m);
        unwritten->erase(path);
        return true;
    });
    return id;
}

const DeviceProfile& DeviceProfile::current() { return stored(); }
void DeviceProfile::setCurrent(DeviceProfile profile) { stored() = std::move(profile); }
void DeviceProfile::reset() { stored() = DeviceProfile(); }

// Takes the text apart from its end: "320x568@2x,7.1.2" loses the version at the comma, then the
// scale at the "@", and leaves "320x568". Version and scale are optional and keep the profile's
// defaults when absent; the size is required. A malformed or out-of-range part gives none for the
// whole text.
std::optional<DeviceProfile> DeviceProfile::parse(std::string_view text) {
    DeviceProfile p;
    std::string_view size = text;
    if (auto comma = text.find(','); comma != std::string_view::npos) {
        std::string_view version = text.substr(comma + 1);
        double v = 0;
        // Checks only what comes before a second dot: "7.1.2" is tested as 7.1, though the full
        // text is stored. With no dot at all, npos + 1 wraps to 0, the second search finds nothing
        // either, and the whole text is tested.
        if (!parseNumber(version.substr(0, version.find('.', version.find('.') + 1)), v) || v <= 0) return std::nullopt;
        p.systemVersion = std::string(version);
        size = text.substr(0, comma);
    }
    if (auto at = size.find('@'); at != std::string_view::npos) {
        std::string_view sc = size.substr(at + 1);
        // The "x" after the scale is optional: "@2x" and "@2" mean the same.
        if (!sc.empty() && (sc.back() == 'x' || sc.back() == 'X')) sc.remove_suffix(1);
        if (!parseNumber(sc, p.scale) || p.scale < 1 || p.scale > 4) return std::nullopt;
        size = size.substr(0, at);
    }
    // The scale must be gone by now; otherwise the height would read "568@2x" and be refused as a
    // number.
    auto x = size.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    if (!parseNumber(size.substr(0, x), p.screenWidth) || !parseNumber(size.substr(x + 1), p.screenHeight))
        return std::nullopt;
    if (p.screenWidth < 1 || p.screenHeight < 1 || p.screenWidth > 4096 || p.screenHeight > 4096) return std::nullopt;
    return p;
}

}  // namespace platform
