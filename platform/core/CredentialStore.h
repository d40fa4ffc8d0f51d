#pragma once
// The secure credential store: one secret per (service, account), e.g. a remembered password.
// Entries live in Library/credentials.store, encrypted with AES-256-GCM under a random key
// kept in Library/credentials.key (mode 0600). Both files are written atomically. Removing a
// secret needs no free space: the last one goes with the store file, and beside a store with
// entries lies Library/credentials.reserve, room a removal gives up to write the smaller
// store when the disk is full. A store that cannot be read or authenticated counts as empty.
// See docs/platform-core.md for what this protects against.

#include <functional>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
public:
    // None when there is no such entry (or the store cannot be read).
    static std::optional<std::string> read(const std::string& service, const std::string& account);
    // True when the entry is stored.
    static bool write(const std::string& service, const std::string& account, const std::string& secret);
    // True when no such entry remains.
    static bool remove(const std::string& service, const std::string& account);
    // write() and remove() wait for the disk (fsync): for rare moves of old data. A page saves
    // instead: the entry (or with no secret its removal) is written on the save queue's writer,
    // read() answers it at once, and done(true) comes on the main loop once it is on disk
    // (done(false) when the write failed; read() then answers what the disk holds).
    static void save(const std::string& service, const std::string& account, std::optional<std::string> secret,
                     std::function<void(bool)> done = {});
    // True while a save() of the entry is not yet on disk.
    static bool isSaving(const std::string& service, const std::string& account);

    static std::string storePath();
    static std::string keyPath();
    static std::string reservePath();
};

}  // namespace platform
