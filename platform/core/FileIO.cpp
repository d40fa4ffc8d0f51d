/*
 * Reads whole files under a size limit and replaces files atomically. A write goes through create,
 * write, sync and rename in that order, and a failure on the way removes the temporary and leaves
 * the target as it was. Both test hooks share one mutex: one is asked at each step whether to fail
 * it, the other is told when an fsync would hold up a main-loop task. A temporary left by a killed
 * process is recognised by its name in the launch sweep.
 */
#include "platform/core/FileIO.h"
#include "platform/core/RunLoop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
FileIO::FailureHook& hook() {
    static FileIO::FailureHook h;
    return h;
}
// The hook runs with the mutex held, so it must not set a hook or start an atomic write itself:
// either would lock the same mutex again on this thread.
bool injected(FileIO::Step step, const std::string& path) {
    std::lock_guard lock(hookMutex());
    return hook() && hook()(step, path);
}

FileIO::MainLoopSyncHook& syncHook() {
    static FileIO::MainLoopSyncHook h;
    return h;
}
// A count, not a flag, so DiskWaitAllowed scopes can nest: the hook speaks again when the
// outermost one is destroyed. One thread's permission does not cover another.
thread_local int t_diskWaitsAllowed = 0;

// Before every fsync: tells the hook when the main loop would wait for the disk.
void noteSync(const std::string& path) {
    if (t_diskWaitsAllowed > 0 || !isMainThread() || !RunLoop::main().inTask()) return;
    std::lock_guard lock(hookMutex());
    if (syncHook()) syncHook()(path);
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    noteSync(dir);
    ::fsync(fd);  // makes the rename itself durable; best effort
    ::close(fd);
}
}  // namespace

void FileIO::setFailureHook(FailureHook h) {
    std::lock_guard lock(hookMutex());
    hook() = std::move(h);
}

void FileIO::setMainLoopSyncHook(MainLoopSyncHook h) {
    std::lock_guard lock(hookMutex());
    syncHook() = std::move(h);
}

FileIO::DiskWaitAllowed::DiskWaitAllowed() { ++t_diskWaitsAllowed; }
FileIO::DiskWaitAllowed::~DiskWaitAllowed() { --t_diskWaitsAllowed; }

std::optional<Bytes> FileIO::readFile(const std::string& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor, so the file examined is the one read, even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes out;
    out.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow after fstat, so the limit is checked again on what was really read.
        if (out.size() + size_t(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> FileIO::readText(const std::string& path, size_t maxBytes) {
    auto bytes = readFile(path, maxBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileIO::writeFileAtomically(const std::string& path, std::string_view text, unsigned mode) {
    return writeFileAtomically(path, Bytes(text.begin(), text.end()), mode);
}

bool FileIO::writeFileAtomically(const std::string& path, const Bytes& bytes, unsigned mode) {
    if (path.empty() || path.back() == '/') return false;
    std::string dir = parentOf(path);
    // The temporary sits beside the target because rename() cannot cross file systems. mkostemp
    // fills in the X's in place, so tmpl then holds the real name.
    std::string tmpl = path + ".tmp-XXXXXX";
    if (injected(Step::Create, path)) return false;
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;
    auto fail = [&] {
        if (fd >= 0) ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    };
    if (::fchmod(fd, mode_t(mode & 07777)) != 0) return fail();

    // An injected write failure strikes halfway, as a full disk would.
    bool failWrite = injected(Step::Write, path);
    size_t limit = failWrite ? bytes.size() / 2 : bytes.size();
    size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail();
        }
        done += size_t(n);
    }
    if (failWrite) return fail();
    noteSync(path);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (injected(Step::Sync, path) || ::fsync(fd) != 0) return fail();
    int rc = ::close(fd);
    // Marks the descriptor as closed, so fail() only unlinks and does not close a number another
    // thread may have reused.
    fd = -1;
    if (rc != 0) return fail();
    if (injected(Step::Rename, path) || ::rename(tmpl.c_str(), path.c_str()) != 0) return fail();
    syncDirectory(dir);
    return true;
}

namespace {

bool isWriteTemporary(const std::string& name) {
    // what mkostemp made of "NAME.tmp-XXXXXX": six letters or digits after the marker
    const size_t at = name.rfind(".tmp-");
    // 11 is the 5 characters of the marker plus the 6 random ones: "a.plist.tmp-Ab12Cd" has at = 7
    // and size 18, and 18 - 7 = 11. With at == 0 no target name precedes the marker.
    if (at == std::string::npos || at == 0 || name.size() - at != 11) return false;
    return std::all_of(name.begin() + long(at) + 5, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

size_t FileIO::removeLeftoverTemporaries(const std::string& folder, int depth) {
    namespace fs = std::filesystem;
    size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::error_code typeEc;
        // Tested first because is_directory() follows links, which would lead the sweep out of the
        // folder.
        if (entry.is_symlink(typeEc)) continue;
        if (entry.is_directory(typeEc)) {
            if (depth > 0) removed += removeLeftoverTemporaries(entry.path().string(), depth - 1);
        } else if (entry.is_regular_file(typeEc) && isWriteTemporary(entry.path().filename().string())) {
            std::error_code rmEc;
            if (fs::remove(entry.path(), rmEc)) ++removed;
        }
    }
    return removed;
}

bool FileIO::exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool FileIO::remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

bool FileIO::createDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories() returns false for a folder that already exists, so the answer comes
    // from looking at the path afterwards.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace platform
