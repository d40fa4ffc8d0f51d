#include "platform/core/CredentialStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Value.h"

namespace platform {

namespace {
constexpr char kMagic[] = {'Q', 'Y', 'C', 'S', 1};  // format tag and version, also authenticated
constexpr size_t kMagicSize = sizeof kMagic;
constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Wipes its bytes when it goes, so plaintext and key do not linger on the heap.
struct SecureBytes {
    Bytes bytes;
    ~SecureBytes() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

std::optional<Bytes> loadKey() {
    auto key = FileIO::readFile(CredentialStore::keyPath(), 1024);
    if (!key || key->size() != kKeySize) return std::nullopt;
    return key;
}

// The existing key, or a new one when there is none usable (its old store is unreadable then).
std::optional<Bytes> loadOrMakeKey() {
    if (auto key = loadKey()) return key;
    Bytes key(kKeySize);
    if (RAND_bytes(key.data(), int(key.size())) != 1) return std::nullopt;
    if (!FileIO::writeFileAtomically(CredentialStore::keyPath(), key, 0600)) return std::nullopt;
    return key;
}

std::optional<Bytes> seal(const Bytes& key, const Bytes& plain) {
    Bytes out(kMagic, kMagic + kMagicSize);
    Bytes nonce(kNonceSize);
    if (RAND_bytes(nonce.data(), int(nonce.size())) != 1) return std::nullopt;
    out.insert(out.end(), nonce.begin(), nonce.end());
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    Bytes cipher(plain.size() + 16);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic), int(kMagicSize)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher.data(), &len, plain.data(), int(plain.size())) != 1)
        return std::nullopt;
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher.data() + total, &len) != 1) return std::nullopt;
    total += len;
    cipher.resize(size_t(total));
    unsigned char tag[kTagSize];
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) != 1) return std::nullopt;
    out.insert(out.end(), cipher.begin(), cipher.end());
    out.insert(out.end(), tag, tag + kTagSize);
    return out;
}

std::optional<Bytes> open(const Bytes& key, const Bytes& sealed) {
    if (sealed.size() < kMagicSize + kNonceSize + kTagSize || !std::equal(kMagic, kMagic + kMagicSize, sealed.begin()))
        return std::nullopt;
    const unsigned char* nonce = sealed.data() + kMagicSize;
    const unsigned char* cipher = nonce + kNonceSize;
    size_t cipherSize = sealed.size() - kMagicSize - kNonceSize - kTagSize;
    Bytes tag(sealed.end() - long(kTagSize), sealed.end());
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    Bytes plain(cipherSize + 16);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic), int(kMagicSize)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain.data(), &len, cipher, int(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) != 1)
        return std::nullopt;
    int total = len;
    if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + total, &len) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;  // tampered, truncated or under another key
    }
    plain.resize(size_t(total + len));
    return plain;
}

// The entries as {"service\naccount": secret}; empty for a missing or unreadable store.
Value loadEntries() {
    auto key = loadKey();
    auto sealed = FileIO::readFile(CredentialStore::storePath(), 4u << 20);
    if (!key || !sealed) return Value::dictionary();
    SecureBytes k{*key};
    auto plain = open(k.bytes, *sealed);
    if (!plain) return Value::dictionary();
    SecureBytes p{*plain};
    Value v = Value::fromJson(std::string_view(reinterpret_cast<const char*>(p.bytes.data()), p.bytes.size()));
    return v.isDict() ? v : Value::dictionary();
}

// Room the store keeps beside it, so that a removal can write the smaller store on a full
// disk: the removal frees it first. Far larger than the few secrets the app keeps.
constexpr size_t kReserveBytes = 64 * 1024;

void keepReserve() {
    if (FileIO::exists(CredentialStore::reservePath())) return;
    // none now is no failure of the write: the next write with room makes it
    FileIO::writeFileAtomically(CredentialStore::reservePath(), Bytes(kReserveBytes, 0), 0600);
}

// `keepRoom`: the reserve is made again when missing (not just after giving it up, when the
// room it freed is what the writes that follow need).
bool saveEntries(const Value& entries, bool keepRoom = true) {
    auto key = loadOrMakeKey();
    if (!key) return false;
    SecureBytes k{*key};
    std::string json = entries.toJson();
    SecureBytes plain{Bytes(json.begin(), json.end())};
    OPENSSL_cleanse(json.data(), json.size());
    auto sealed = seal(k.bytes, plain.bytes);
    if (!sealed || !FileIO::writeFileAtomically(CredentialStore::storePath(), *sealed, 0600)) return false;
    if (keepRoom) keepReserve();
    return true;
}

std::string entryName(const std::string& service, const std::string& account) { return service + "\n" + account; }

// One reader-modifier-writer of the files at a time: the save queue's writer and a caller of
// write() or remove() on another thread.
std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

// Saves not yet on disk, by entry name: the newest secret (none: removed) and its number.
struct Pending {
    std::optional<std::string> secret;
    uint64_t seq = 0;
};
std::mutex g_pendingMutex;
std::map<std::string, Pending>& pendingSaves() {
    static auto* saves = new std::map<std::string, Pending>();
    return *saves;
}
uint64_t g_pendingSeq = 0;

bool applyChange(const std::string& name, const std::optional<std::string>& secret) {
    std::lock_guard lock(fileMutex());
    Value entries = loadEntries();
    if (!secret) {
        if (!entries.has(name)) return true;
        entries.remove(name);
        // Removing a secret needs no free space: the last one goes with its file (and the
        // room kept for removals with it); otherwise, when a full disk refuses the new, smaller
        // store, the room kept for this is given up and the store written into it.
        if (entries.count() == 0) {
            FileIO::remove(CredentialStore::reservePath());
            return FileIO::remove(CredentialStore::storePath());
        }
        if (saveEntries(entries)) return true;
        if (!FileIO::exists(CredentialStore::reservePath())) return false;
        FileIO::remove(CredentialStore::reservePath());
        return saveEntries(entries, false);
    } else {
        entries.set(name, *secret);
    }
    return saveEntries(entries);
}
}  // namespace

std::string CredentialStore::storePath() { return AppHome::libraryPath() + "/credentials.store"; }
std::string CredentialStore::keyPath() { return AppHome::libraryPath() + "/credentials.key"; }
std::string CredentialStore::reservePath() { return AppHome::libraryPath() + "/credentials.reserve"; }

std::optional<std::string> CredentialStore::read(const std::string& service, const std::string& account) {
    const std::string name = entryName(service, account);
    {
        std::lock_guard lock(g_pendingMutex);
        auto it = pendingSaves().find(name);
        if (it != pendingSaves().end()) return it->second.secret;
    }
    std::lock_guard lock(fileMutex());
    Value v = loadEntries()[name];
    if (!v.isText()) return std::nullopt;
    return v.text();
}

bool CredentialStore::write(const std::string& service, const std::string& account, const std::string& secret) {
    return applyChange(entryName(service, account), secret);
}

bool CredentialStore::remove(const std::string& service, const std::string& account) {
    return applyChange(entryName(service, account), std::nullopt);
}

void CredentialStore::save(const std::string& service, const std::string& account, std::optional<std::string> secret,
                           std::function<void(bool)> done) {
    const std::string name = entryName(service, account);
    uint64_t seq;
    {
        std::lock_guard lock(g_pendingMutex);
        seq = ++g_pendingSeq;
        pendingSaves()[name] = Pending{secret, seq};
    }
    SaveQueue::shared().perform(
        [name, secret = std::move(secret), seq] {
            const bool ok = applyChange(name, secret);
            std::lock_guard lock(g_pendingMutex);
            // a newer save of the entry still answers reads until it is written in turn
            auto it = pendingSaves().find(name);
            if (it != pendingSaves().end() && it->second.seq == seq) pendingSaves().erase(it);
            return ok;
        },
        std::move(done));
}

bool CredentialStore::isSaving(const std::string& service, const std::string& account) {
    std::lock_guard lock(g_pendingMutex);
    return pendingSaves().count(entryName(service, account)) > 0;
}

}  // namespace platform
