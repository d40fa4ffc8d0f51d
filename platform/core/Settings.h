#pragma once
// Every setting of the app, in three layers, later ones winning:
//   1. the bundle's settings.json (defaults aimed at the stand-in on loopback),
//   2. the user's override file, $XDG_CONFIG_HOME/qingyu/settings.json (else ~/.config/...),
//   3. in-process overrides: set(key, value), pointAtServiceRoot(root).
// No key or password lives in the files we ship: the payment key is read from the file that
// `paymentPrivateKeyFile` names, kept in memory only and never logged.

#include <atomic>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {

class Settings {
public:
    static Settings& shared();

    // Reads the two files again (in-process overrides stay).
    void reload();
    // Tests: other files (a missing file is an empty layer); an empty path restores the default.
    void setDefaultsFile(std::string path);
    void setUserFile(std::string path);
    std::string userFilePath() const;

    Value get(const std::string& key) const;
    std::string string(const std::string& key) const;
    bool boolean(const std::string& key) const;
    // In-process override; a none value drops the override.
    void set(const std::string& key, Value value);
    void clearOverrides();

    // Aims every address at one stand-in base such as "http://127.0.0.1:PORT", under the
    // paths the stand-in serves (see docs/platform-core.md).
    void pointAtServiceRoot(std::string root);

    std::string webServiceBaseUrl() const;  // always ends with "/"
    std::string operatorSiteUrl() const;
    std::string repairPartnerUrl() const;
    std::string travelSiteUrl() const;
    std::string shopSiteUrl() const;
    std::string shopPageUrl() const;
    std::string ticketSiteUrl() const;
    std::string ticketSearchPageUrl() const;
    std::string taxiWebAppUrl() const;
    std::string taxiApiKey() const;
    std::string mapKitAccessKey() const;
    std::string paymentPartnerId() const;
    std::string paymentSellerAccount() const;
    std::string paymentNotifyUrl() const;
    // The merchant's RSA private key as PEM text (an in-process `paymentPrivateKey` wins over the
    // key file). Empty when there is none.
    std::string paymentPrivateKey() const;
    // The same key as PKCS#8 DER in Base64 on one line; empty when there is no usable key.
    std::string paymentPrivateKeyBase64() const;
    std::string paymentPrivateKeyFile() const;
    std::string paymentClientPublicKeyFile() const;
    bool debugLog() const;

private:
    Settings();
    static std::string expandPath(const std::string& path);
    void refreshCached();
    // read by the log from any thread
    std::atomic<bool> m_debugLog = false;
    Value m_files = Value::dictionary();      // layers 1 and 2 merged
    Value m_overrides = Value::dictionary();  // layer 3
    std::string m_defaultsFile;
    std::optional<std::string> m_userFile;
};

}  // namespace platform
