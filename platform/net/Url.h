#pragma once
// The parts of an address, "scheme:[//authority]path[?query][#fragment]", split as the
// generic address syntax reads them. Nothing is decoded and nothing but the scheme is
// checked: a text whose part before the first ':' is no scheme (it must start with a letter
// and hold only letters, digits, '+', '-' and '.') has no scheme and is read as a path.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UrlParts {
    std::string scheme;                    // lower-cased; empty when the address has none
    std::optional<std::string> authority;  // what follows "//", up to the path; none without "//"
    std::string host;                      // the authority without its user and port, as written
    std::string path;
    std::optional<std::string> query;      // after the first '?' (before any '#')
    std::optional<std::string> fragment;   // after the first '#'

    // "scheme://authority" in lower case; empty for an address without scheme or authority.
    std::string origin() const;
};

UrlParts splitUrl(std::string_view url);

}  // namespace platform
