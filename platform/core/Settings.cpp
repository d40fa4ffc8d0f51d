/*
 * Merges two JSON files into one dictionary, keeps in-process overrides in a second one, and looks
 * a key up in the overrides first. The constructor and both file setters run reload(), which
 * rebuilds the merged files but leaves the overrides alone. Most typed getters go through get(),
 * so a change shows at the next call. The debug flag is a cached copy instead, so whatever changes
 * either dictionary must end with refreshCached(). The payment key stays out of the merged files:
 * it comes from an override or its own file, and OpenSSL converts it on request.
 */
#include "platform/core/Settings.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Bundle.h"
#include "platform/core/FileIO.h"

namespace platform {

namespace {
// An empty variable counts as unset. With HOME=/home/a and no XDG_CONFIG_HOME the result is
// /home/a/.config; with neither it is /tmp/.config.
std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config";
}

// Gives a null value for an empty path, unreadable text, malformed JSON or a top level that is no
// object. Null has no entries, so reload() merges nothing from it.
Value readJsonObject(const std::string& path) {
    if (path.empty()) return Value();
    auto text = FileIO::readText(path, 1u << 20);
    if (!text) return Value();
    Value v = Value::fromJson(*text);
    return v.isDict() ? v : Value();
}

std::string trimSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

// Built on first use, which already reads both files through the constructor.
Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

Settings::Settings() { reload(); }

void Settings::setDefaultsFile(std::string path) {
    m_defaultsFile = std::move(path);
    reload();
}

void Settings::setUserFile(std::string path) {
    if (path.empty()) m_userFile.reset();
    else m_userFile = std::move(path);
    reload();
}

std::string Settings::userFilePath() const {
    if (m_userFile) return *m_userFile;
    return configHome() + "/qingyu/settings.json";
}

// Builds the new dictionary aside and swaps it in at the end. The user file comes second, so its
// keys replace the defaults. The merge is per top-level key: a nested object replaces the default
// one whole. A JSON null in the user file removes the default, because Value::set() treats null as
// removal.
void Settings::reload() {
    Value merged = Value::dictionary();
    std::string defaults = m_defaultsFile;
    if (defaults.empty()) defaults = Bundle::main().rootPath() + "/settings.json";
    // A missing or broken file counts as empty: the app still starts with what it has.
    for (const Value& layer : {readJsonObject(defaults), readJsonObject(userFilePath())})
        for (auto& [k, v] : layer.entries()) merged.set(k, v);
    m_files = merged;
    refreshCached();
}

void Settings::refreshCached() { m_debugLog = get("debugLog").boolValue(); }

Value Settings::get(const std::string& key) const {
    // Tests for the key, not its value, so an override of "" or false still hides what the files
    // say.
    if (m_overrides.has(key)) return m_overrides[key];
    return m_files[key];
}

std::string Settings::string(const std::string& key) const { return get(key).stringValue(); }
bool Settings::boolean(const std::string& key) const { return get(key).boolValue(); }

void Settings::set(const std::string& key, Value value) {
    if (value.isNull()) m_overrides.remove(key);
    else m_overrides.set(key, std::move(value));
    refreshCached();
}

void Settings::clearOverrides() {
    m_overrides = Value::dictionary();
    refreshCached();
}

void Settings::pointAtServiceRoot(std::string root) {
    root = trimSlash(std::move(root));
    set("webServiceBaseUrl", root + "/KovaltWebService/");
    set("operatorSiteUrl", root);
    set("repairPartnerUrl", root + "/partner/repair");
    set("travelSiteUrl", root + "/partner/travel");
    set("shopSiteUrl", root + "/partner/shop/");
    set("shopPageUrl", root + "/partner/market/shop");
    set("ticketSiteUrl", root);
    set("ticketSearchPageUrl", root + "/main");
    set("taxiWebAppUrl", root + "/taxi/entry.go");
    set("paymentNotifyUrl", root + "/notify_url.aspx");
}

std::string Settings::webServiceBaseUrl() const {
    std::string s = string("webServiceBaseUrl");
    // An empty setting stays empty and does not turn into "/".
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}
std::string Settings::operatorSiteUrl() const { return string("operatorSiteUrl"); }
std::string Settings::repairPartnerUrl() const { return string("repairPartnerUrl"); }
std::string Settings::travelSiteUrl() const { return string("travelSiteUrl"); }
std::string Settings::shopSiteUrl() const { return string("shopSiteUrl"); }
std::string Settings::shopPageUrl() const { return string("shopPageUrl"); }
std::string Settings::ticketSiteUrl() const { return string("ticketSiteUrl"); }
std::string Settings::ticketSearchPageUrl() const { return string("ticketSearchPageUrl"); }
std::string Settings::taxiWebAppUrl() const { return string("taxiWebAppUrl"); }
std::string Settings::taxiApiKey() const { return string("taxiApiKey"); }
std::string Settings::mapKitAccessKey() const { return string("mapKitAccessKey"); }
std::string Settings::paymentPartnerId() const { return string("paymentPartnerId"); }
std::string Settings::paymentSellerAccount() const { return string("paymentSellerAccount"); }
std::string Settings::paymentNotifyUrl() const { return string("paymentNotifyUrl"); }
bool Settings::debugLog() const { return m_debugLog; }

// Only a leading variable or "~/" is expanded. For "~/k.pem" just the "~" is cut, so its slash
// joins HOME to the rest.
std::string Settings::expandPath(const std::string& path) {
    std::string out = path;
    const std::string var = "$XDG_CONFIG_HOME";
    if (out.rfind(var, 0) == 0) out = configHome() + out.substr(var.size());
    else if (out.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        out = std::string(home ? home : "") + out.substr(1);
    }
    return out;
}

std::string Settings::paymentPrivateKeyFile() const {
    std::string f = string("paymentPrivateKeyFile");
    if (f.empty()) f = "$XDG_CONFIG_HOME/qingyu/payment-demo-key.pem";
    return expandPath(f);
}

std::string Settings::paymentClientPublicKeyFile() const {
    std::string f = string("paymentClientPublicKeyFile");
    if (f.empty()) f = "$XDG_CONFIG_HOME/qingyu/payment-demo-key.pub.pem";
    return expandPath(f);
}

std::string Settings::paymentPrivateKey() const {
    // Looks in the overrides alone, so a `paymentPrivateKey` entry in either JSON file has no
    // effect. An override of "" gives an empty key without reading the key file.
    if (m_overrides.has("paymentPrivateKey")) return m_overrides["paymentPrivateKey"].stringValue();
    // read at each use and not kept: the key's only home is its own 0600 file
    return FileIO::readText(paymentPrivateKeyFile(), 64u << 10).value_or("");
}

// Parses the text as PEM and writes it out again as unencrypted PKCS#8, so an older "RSA PRIVATE
// KEY" file gives the same form. Text that does not parse is tried as bare Base64.
std::string Settings::paymentPrivateKeyBase64() const {
    std::string pem = paymentPrivateKey();
    if (pem.empty()) return {};
    // The BIO reads pem's bytes in place, so pem must outlive it and stay unchanged.
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    if (!in) return {};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr),
                                                            EVP_PKEY_free);
    if (!key) {
        // already the one-line Base64 form?
        std::string line;
        for (char c : pem)
            if (c != '\n' && c != '\r' && c != ' ') line += c;
        // PEM marker lines let the same parser check the bare text; only if it yields a key is the
        // stripped line returned.
        std::string wrapped = "-----BEGIN " "PRIVATE KEY-----\n" + line + "\n-----END PRIVATE KEY-----\n";
        std::unique_ptr<BIO, decltype(&BIO_free)> in2(BIO_new_mem_buf(wrapped.data(), int(wrapped.size())), BIO_free);
        if (!in2) return {};
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> check(
            PEM_read_bio_PrivateKey(in2.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
        return check ? line : std::string();
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || i2d_PKCS8PrivateKey_bio(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return {};
    char* der = nullptr;
    long len = BIO_get_mem_data(out.get(), &der);
    if (len <= 0) return {};
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // final NUL: 10 bytes need 16 + 1. The returned length leaves the NUL out, so the resize drops
    // it.
    std::string b64(size_t(4 * ((len + 2) / 3)) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), reinterpret_cast<unsigned char*>(der), int(len));
    b64.resize(size_t(n));
    // der points into the memory of `out`, so it is wiped after encoding and before `out` is
    // freed.
    OPENSSL_cleanse(der, size_t(len));
    return b64;
}

}  // namespace platform
