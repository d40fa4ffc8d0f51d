/*
 * Works out the folders the app keeps its data in, from one process-wide root guarded by a mutex.
 * The folder getters go through root(), which fills in the default when none is set, and each
 * creates its folder before returning the path. A later setRoot() changes only paths asked for
 * afterwards; strings already handed out still name the old root.
 */
#include "platform/core/AppHome.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {
std::mutex& homeMutex() {
    static std::mutex m;
    return m;
}
std::string& homeRoot() {
    static std::string root;
    return root;
}

std::string ensure(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);  // a failure shows up when the file is written
    return path;
}

// A lone "/" is kept: "/data//" becomes "/data", but "/" stays "/".
std::string stripSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
}  // namespace

std::string AppHome::defaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return stripSlash(xdg) + "/qingyu";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, so the result is then /tmp/.local/share/qingyu.
    return std::string(home && *home ? home : "/tmp") + "/.local/share/qingyu";
}

void AppHome::setRoot(std::string path) {
    std::lock_guard lock(homeMutex());
    homeRoot() = stripSlash(std::move(path));
}

std::string AppHome::root() {
    std::string r;
    {
        std::lock_guard lock(homeMutex());
        // Empty means "not chosen", so setRoot("") makes the next call work out the default from
        // the environment again.
        if (homeRoot().empty()) homeRoot() = defaultRoot();
        r = homeRoot();
    }
    // Works on the copy, so the mutex is not held during disk access.
    return ensure(r);
}

std::string AppHome::documentsPath() { return ensure(root() + "/Documents"); }
std::string AppHome::libraryPath() { return ensure(root() + "/Library"); }
std::string AppHome::preferencesPath() { return ensure(root() + "/Library/Preferences"); }
std::string AppHome::cachesPath() { return ensure(root() + "/Library/Caches"); }
std::string AppHome::temporaryPath() { return ensure(root() + "/tmp"); }

}  // namespace platform
