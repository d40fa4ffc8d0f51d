#pragma once
// Reply text decoding: bytes in the charset a reply names, to UTF-8.

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

// The charset parameter of a Content-Type value ("text/html; charset=GBK" → "GBK"), or empty.
std::string charsetFromContentType(std::string_view contentType);

// Bytes in the named charset as UTF-8. An empty or unknown name reads as ISO-8859-1 (every
// byte is a character, so nothing is lost). Undecodable bytes become U+FFFD.
std::string decodeText(const Bytes& bytes, std::string_view charset);

}  // namespace platform
