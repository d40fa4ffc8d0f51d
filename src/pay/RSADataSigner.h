#pragma once
// Signs the payment order with the merchant's RSA private key: RSA PKCS #1 v1.5 over the
// SHA-1 digest, Base64, then percent-encoded so it can stand in the order text as it is.
//
// The key text lives in memory only; the PEM text built from it is wiped after each use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pay/DataSigner.h"

namespace qy {

class RSADataSigner : public DataSigner {
public:
    // privateKey: the key's Base64 (PKCS #8 DER) on one line or with line breaks, or PEM text.
    explicit RSADataSigner(std::string privateKey) : m_privateKey(std::move(privateKey)) {}
    ~RSADataSigner() override;

    std::string algorithmName() const override { return "RSA"; }
    std::optional<std::string> signString(const std::string& text) const override;

    // The key in PEM form: marker lines around the Base64 body, wrapped at 76 columns.
    // A text that already carries PEM marker lines keeps its label.
    static std::string formatPrivateKey(std::string_view key);
    // Letters and digits stay; every other byte becomes "%" and two upper-case hex digits.
    static std::string urlEncodedString(std::string_view bytes);

private:
    std::string m_privateKey;
};

// A new signer for the key.
std::shared_ptr<DataSigner> makeOrderSigner(const std::string& privateKey);

// RSA PKCS #1 v1.5 signature of the SHA-1 digest of message with the PEM private key.
// Answers 1 and fills signature on success, 0 otherwise (unreadable key, not RSA, key check
// failed, signing refused).
int rsaSignSha1(std::string_view message, std::vector<uint8_t>& signature, const std::string& pemKey);

// Standard Base64 of the bytes, "=" padded, no line breaks.
std::string base64OfSignature(const std::vector<uint8_t>& bytes);

}  // namespace qy
