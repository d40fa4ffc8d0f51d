/*
 * Encrypts bytes or text through OpenSSL's EVP calls and returns the complete ciphertext or
 * nothing. The text overload copies its characters into bytes and hands them to the other one.
 */
#include "ui/DataEncryption.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <memory>

namespace qy {

std::optional<platform::Bytes> DataEncryption::ASE128EncodeedDataWithKey(const platform::Bytes& data, const std::string& key) {
    // the key text as a zero-terminated string in a zero-filled 33-byte buffer
    std::array<unsigned char, 33> buffer{};
    // strlen stops at the first zero byte, so key text after an embedded zero is ignored; the
    // buffer beyond the copied bytes stays zero.
    size_t n = std::min<size_t>(std::strlen(key.c_str()), 32);
    std::memcpy(buffer.data(), key.data(), n);

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, buffer.data(), nullptr) != 1) return std::nullopt;
    // Padding adds 1 to 16 bytes, so one extra block is room enough: for 20 bytes the buffer has
    // 36, the update writes 16, the final call 16 more, and the resize leaves 32.
    platform::Bytes out(data.size() + 16);
    int len = 0, tail = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, data.data(), int(data.size())) != 1) return std::nullopt;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) return std::nullopt;
    out.resize(size_t(len + tail));
    return out;
}

std::optional<platform::Bytes> DataEncryption::ASE128EncodeedDataWithKey(const std::string& text, const std::string& key) {
    return ASE128EncodeedDataWithKey(platform::Bytes(text.begin(), text.end()), key);
}

}  // namespace qy
