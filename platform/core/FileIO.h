#pragma once
// Whole-file reads and atomic writes. A write goes to a temporary file in the same folder,
// is flushed to disk and then renamed over the target, so a crash or a failure mid-write
// leaves the old file whole.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

class FileIO {
public:
    // The steps of an atomic write, for the failure hook.
    enum class Step { Create, Write, Sync, Rename };

    // None when the file is missing, unreadable, not a regular file or larger than maxBytes.
    static std::optional<Bytes> readFile(const std::string& path, size_t maxBytes = 64u << 20);
    static std::optional<std::string> readText(const std::string& path, size_t maxBytes = 64u << 20);

    // True when the new contents are in place. `mode` is the new file's permission bits.
    static bool writeFileAtomically(const std::string& path, const Bytes& bytes, unsigned mode = 0644);
    static bool writeFileAtomically(const std::string& path, std::string_view text, unsigned mode = 0644);

    static bool exists(const std::string& path);
    // True when the file is gone afterwards (also when it was never there).
    static bool remove(const std::string& path);
    static bool createDirectories(const std::string& path);

    // Removes the temporary files of atomic writes that a kill interrupted ("NAME.tmp-XXXXXX")
    // under a folder, at most `depth` levels down. Call only while nothing is writing there
    // (at launch). Returns how many were removed.
    static size_t removeLeftoverTemporaries(const std::string& folder, int depth = 4);

    // Tests: a hook that makes a step fail when it answers true (none to clear).
    using FailureHook = std::function<bool(Step, const std::string& path)>;
    static void setFailureHook(FailureHook hook);

    // Tests: called before a write waits for the disk (fsync) on the main thread inside a
    // main-loop task, which it must not: such writes go to SaveQueue. None to clear.
    using MainLoopSyncHook = std::function<void(const std::string& path)>;
    static void setMainLoopSyncHook(MainLoopSyncHook hook);
    // While one lives on a thread, its writes wait for the disk on purpose (a rare move of old
    // data that must be stored before its old copy goes): the hook is not called.
    class DiskWaitAllowed {
    public:
        DiskWaitAllowed();
        ~DiskWaitAllowed();
        DiskWaitAllowed(const DiskWaitAllowed&) = delete;
        DiskWaitAllowed& operator=(const DiskWaitAllowed&) = delete;
    };
};

}  // namespace platform
