#pragma once
// Small text helpers of the stand-in: form and cookie parsing, HTML escaping.

#include <string>
#include <string_view>

#include "standin/Request.h"

namespace qy::standin {

// Percent-decoding with "+" as space (form encoding). Malformed escapes stay as they are.
std::string formDecode(std::string_view text);
// Percent-decoding of a path ("+" stays).
std::string percentDecode(std::string_view text);
// "a=1&b=2" in order; a name without "=" gets an empty value; empty pieces are skipped.
Fields parseUrlEncoded(std::string_view text);
// "a=1; b=2" in order, values unquoted.
Fields parseCookieHeader(std::string_view text);
std::string htmlEscape(std::string_view text);
// A small UTF-8 HTML document; the body is taken as HTML.
std::string htmlDocument(const std::string& title, const std::string& bodyHtml);

}  // namespace qy::standin
