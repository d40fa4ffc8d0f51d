/*
 * Reads an address once from left to right, each step taking its part off the front of what
 * remains. The order matters: the path is cut at '?' or '#' before the query is looked for, and
 * the query at '#' before the fragment. The host is then cut out of the authority, and the origin
 * is joined from the stored parts on request.
 */
#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool isScheme(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string hostOf(std::string_view authority) {
    // The last '@' ends the user part, so "a@b@host:80" gives "host".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority[0] == '[') {
        // an IPv6 literal keeps its colons
        auto close = authority.find(']');
        // "[::1]:80" gives "[::1]"; with no closing bracket the count is npos and the whole text
        // is kept.
        return std::string(authority.substr(0, close == std::string_view::npos ? close : close + 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

}  // namespace

UrlParts splitUrl(std::string_view url) {
    UrlParts parts;
    std::string_view rest = url;
    // The colon must come before any other delimiter: in "/a:b" the slash is found first, so the
    // colon stays in the path.
    if (auto colon = rest.find_first_of(":/?#"); colon != std::string_view::npos && rest[colon] == ':' &&
                                                 isScheme(rest.substr(0, colon))) {
        parts.scheme = lower(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // A failed search gives npos, which min turns into the full length; remove_prefix must not
        // go past the end.
        const auto end = std::min(rest.find_first_of("/?#"), rest.size());
        parts.authority = std::string(rest.substr(0, end));
        parts.host = hostOf(*parts.authority);
        rest.remove_prefix(end);
    }
    const auto pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    parts.path = std::string(rest.substr(0, pathEnd));
    rest.remove_prefix(pathEnd);
    if (!rest.empty() && rest[0] == '?') {
        const auto queryEnd = std::min(rest.find('#'), rest.size());
        // A bare "?" gives an empty query, which differs from none.
        parts.query = std::string(rest.substr(1, queryEnd - 1));
        rest.remove_prefix(queryEnd);
    }
    if (!rest.empty()) parts.fragment = std::string(rest.substr(1));
    return parts;
}

std::string UrlParts::origin() const {
    if (scheme.empty() || !authority) return {};
    return scheme + "://" + lower(*authority);
}

}  // namespace platform
