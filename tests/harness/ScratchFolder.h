#pragma once
// Fresh folders for a test's homes and files, made with mkdtemp and removed by the test.
//
// They go on a memory file system (/dev/shm) when there is one and TMPDIR names no other
// place: the app waits for the disk at every save and shot (fsync), and on a machine whose
// disk is busy with other work those waits, not what a test checks, set how long it takes.
// What a write does (a temporary file, its sync, the rename) is the same there.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qy::testing {

inline std::filesystem::path scratchRoot() {
    static const std::filesystem::path root = [] {
        const char* tmpdir = std::getenv("TMPDIR");
        struct stat st {};
        struct statvfs fs {};
        // a container's small /dev/shm (64 MB) is left alone: tests at once may need more
        const bool roomy = ::statvfs("/dev/shm", &fs) == 0 && double(fs.f_bavail) * double(fs.f_frsize) >= 512.0 * (1 << 20);
        if ((!tmpdir || !*tmpdir) && ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access("/dev/shm", W_OK | X_OK) == 0 && roomy)
            return std::filesystem::path("/dev/shm");
        return std::filesystem::temp_directory_path();
    }();
    return root;
}

// A new folder named prefix-XXXXXX under the scratch root; empty when none could be made.
inline std::string makeScratchFolder(const std::string& prefix) {
    std::string tmpl = (scratchRoot() / (prefix + "-XXXXXX")).string();
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

}  // namespace qy::testing
