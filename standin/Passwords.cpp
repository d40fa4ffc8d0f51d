/*
 * Turns a password into one line of text for storage and checks a password against such a line.
 * The line has four parts separated by "$": the scheme, the iteration count, the salt and the
 * hash, the last two in hex. Checking reads count and salt back from the line, derives again and
 * compares, so each line carries all that is needed to verify it.
 */
#include "standin/Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace qy::standin {

namespace {

// Used for new lines only. Since verifyPassword takes the count from the line, changing this
// leaves lines already stored usable.
constexpr int kIterations = 10000;
constexpr int kHashBytes = 32;

std::string toHex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

bool fromHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out, int outLen) {
    return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                             EVP_sha256(), outLen, out) == 1;
}

}  // namespace

std::string hashPassword(const std::string& password) {
    std::vector<unsigned char> salt(16);
    // A failure here or in derive gives an empty string, which verifyPassword rejects for its
    // missing prefix.
    if (RAND_bytes(salt.data(), int(salt.size())) != 1) return {};
    unsigned char hash[kHashBytes];
    if (!derive(password, salt, kIterations, hash, kHashBytes)) return {};
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + toHex(salt.data(), salt.size()) + "$" +
           toHex(hash, kHashBytes);
}

bool verifyPassword(const std::string& password, const std::string& hash) {
    const std::string prefix = "pbkdf2-sha256$";
    if (hash.compare(0, prefix.size(), prefix) != 0) return false;
    size_t a = prefix.size();
    size_t b = hash.find('$', a);
    if (b == std::string::npos) return false;
    size_t c = hash.find('$', b + 1);
    if (c == std::string::npos) return false;
    std::string iterText = hash.substr(a, b - a);
    // At most seven digits, so the value stays within 9999999 and atoi cannot overflow.
    if (iterText.empty() || iterText.size() > 7 || iterText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int iterations = std::atoi(iterText.c_str());
    std::vector<unsigned char> salt, expected;
    // An empty hash is refused because comparing zero bytes would succeed for every password.
    if (iterations < 1 || !fromHex(hash.substr(b + 1, c - b - 1), salt) || !fromHex(hash.substr(c + 1), expected) ||
        expected.empty() || expected.size() > 64)
        return false;
    std::vector<unsigned char> actual(expected.size());
    if (!derive(password, salt, iterations, actual.data(), int(actual.size()))) return false;
    // Takes the same time wherever the bytes differ, unlike memcmp.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

}  // namespace qy::standin
