#pragma once
// Keys made by the tests themselves: nothing secret is kept in the tree.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace paytest {

struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

inline std::string bioText(BIO* bio) {
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    std::string s(data, size_t(len));
    BIO_free(bio);
    return s;
}

inline std::string pkcs8Pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PKCS8PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

inline std::string publicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    return bioText(bio);
}

// The Base64 body of a PEM text on one line, as the merchant key setting holds it.
inline std::string oneLine(const std::string& pem) {
    std::string out;
    size_t start = pem.find('\n') + 1;
    size_t end = pem.find("-----END");
    for (size_t i = start; i < end; ++i)
        if (pem[i] != '\n' && pem[i] != '\r') out.push_back(pem[i]);
    return out;
}

// An RSA key pair; the 1024-bit PKCS #8 form is the 848-character one-line key.
struct KeyPair {
    Pkey key;
    std::string privateOneLine;
    std::string privatePem;
    std::string publicPem;
};

inline KeyPair makeRsaKeyPair(unsigned bits = 1024) {
    KeyPair kp;
    for (int attempt = 0; attempt < 20; ++attempt) {
        kp.key.reset(EVP_RSA_gen(bits));
        kp.privatePem = pkcs8Pem(kp.key.get());
        kp.privateOneLine = oneLine(kp.privatePem);
        // Rarely a key's numbers are a byte shorter; keep to the usual length.
        if (bits != 1024 || kp.privateOneLine.size() == 848) break;
    }
    kp.publicPem = publicPem(kp.key.get());
    return kp;
}

inline std::string ecPrivateOneLine() {
    Pkey ec(EVP_EC_gen("P-256"));
    return oneLine(pkcs8Pem(ec.get()));
}

inline std::vector<unsigned char> base64Decode(const std::string& s) {
    std::vector<unsigned char> out(s.size());
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    int n = 0, tail = 0;
    EVP_DecodeUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
    EVP_DecodeFinal(ctx, out.data() + n, &tail);
    EVP_ENCODE_CTX_free(ctx);
    out.resize(size_t(n + tail));
    return out;
}

inline std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Checks an RSA PKCS #1 v1.5 SHA-1 signature on its own road: digest first, then a raw
// verify of the digest with the public key (not the digest-sign call the signer uses).
inline bool verifySha1(const std::string& message, const std::vector<unsigned char>& signature,
                       const std::string& publicKeyPem) {
    BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size()));
    Pkey pub(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (!pub) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLen = 0;
    EVP_Digest(message.data(), message.size(), digest, &digestLen, EVP_sha1(), nullptr);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pub.get(), nullptr);
    bool ok = ctx && EVP_PKEY_verify_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
              EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1()) == 1 &&
              EVP_PKEY_verify(ctx, signature.data(), signature.size(), digest, digestLen) == 1;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

}  // namespace paytest

namespace paytest {
// One merchant key pair for the whole test program (key generation is slow).
inline const KeyPair& merchantKeys() {
    static KeyPair kp = makeRsaKeyPair(1024);
    return kp;
}
}  // namespace paytest
