#include "pay/RSADataSigner.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "pay/PayLog.h"

namespace qy {

namespace {

struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct PkeyCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };

bool isSpace(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// Wipes key material before the text's memory goes back to the heap.
struct WipedText {
    std::string text;
    ~WipedText() { if (!text.empty()) OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

RSADataSigner::~RSADataSigner() {
    if (!m_privateKey.empty()) OPENSSL_cleanse(m_privateKey.data(), m_privateKey.size());
}

std::string RSADataSigner::formatPrivateKey(std::string_view key) {
    std::string label = "PRIVATE KEY";
    std::string_view body = key;
    // Settings may hold the key as PEM text already: keep its label, rebuild the body.
    constexpr std::string_view begin = "-----BEGIN ";
    if (auto b = key.find(begin); b != std::string_view::npos) {
        auto labelStart = b + begin.size();
        auto labelEnd = key.find("-----", labelStart);
        if (labelEnd != std::string_view::npos) {
            label = std::string(key.substr(labelStart, labelEnd - labelStart));
            body = key.substr(labelEnd + 5);
            if (auto e = body.find("-----END"); e != std::string_view::npos) body = body.substr(0, e);
        }
    }
    std::string clean;
    clean.reserve(body.size());
    for (char c : body)
        if (!isSpace(c)) clean.push_back(c);

    std::string pem = "-----BEGIN " + label + "-----\n";
    for (size_t i = 0; i < clean.size(); i += 76) {
        pem.append(clean, i, 76);
        pem.push_back('\n');
    }
    pem += "-----END " + label + "-----\n";
    OPENSSL_cleanse(clean.data(), clean.size());
    return pem;
}

std::string RSADataSigner::urlEncodedString(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out.push_back(char(b));
        } else {
            out.push_back('%');
            out.push_back(hex[b / 16]);
            out.push_back(hex[b % 16]);
        }
    }
    return out;
}

std::optional<std::string> RSADataSigner::signString(const std::string& text) const {
    WipedText pem{formatPrivateKey(m_privateKey)};
    // The message ends at its first zero byte, as a C string would.
    std::string_view message(text.c_str());
    std::vector<uint8_t> signature;
    if (rsaSignSha1(message, signature, pem.text) != 1) return std::nullopt;
    std::string encoded = urlEncodedString(base64OfSignature(signature));
    payLog("RSA sign message: " + std::string(message));
    // the signature itself never goes to the log
    payLog("RSA sign result: " + std::to_string(encoded.size()) + " characters");
    return encoded;
}

std::shared_ptr<DataSigner> makeOrderSigner(const std::string& privateKey) {
    return std::make_shared<RSADataSigner>(privateKey);
}

int rsaSignSha1(std::string_view message, std::vector<uint8_t>& signature, const std::string& pemKey) {
    signature.clear();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pemKey.data(), int(pemKey.size())));
    if (!bio) return 0;
    // No password callback and the empty pass phrase: a key that needs one does not read.
    char emptyPass[] = "";
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, emptyPass));
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) {
        payLog("rsa_private read error : private key is NULL");
        return 0;
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || EVP_PKEY_check(check.get()) != 1) return 0;

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* signCtx = nullptr;  // owned by md
    if (!md || EVP_DigestSignInit(md.get(), &signCtx, EVP_sha1(), nullptr, key.get()) != 1) return 0;
    if (EVP_PKEY_CTX_set_rsa_padding(signCtx, RSA_PKCS1_PADDING) != 1) return 0;
    size_t length = 0;
    auto data = reinterpret_cast<const unsigned char*>(message.data());
    if (EVP_DigestSign(md.get(), nullptr, &length, data, message.size()) != 1) return 0;
    signature.resize(length);
    if (EVP_DigestSign(md.get(), signature.data(), &length, data, message.size()) != 1) {
        signature.clear();
        return 0;
    }
    signature.resize(length);
    return 1;
}

std::string base64OfSignature(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return {};
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
}

}  // namespace qy
