#pragma once
// AES-128 in ECB mode with PKCS#7 padding, keyed by the first 16 bytes of a text (padded
// with zero bytes). This is a fixed exchange format, kept for peers that expect it; it is not
// meant for protecting anything new (ECB shows repeated blocks).

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class DataEncryption {
public:
    // None when the cipher fails. A key text longer than 32 bytes uses its first 32.
    static std::optional<platform::Bytes> ASE128EncodeedDataWithKey(const platform::Bytes& data, const std::string& key);
    static std::optional<platform::Bytes> ASE128EncodeedDataWithKey(const std::string& text, const std::string& key);
};

}  // namespace qy
