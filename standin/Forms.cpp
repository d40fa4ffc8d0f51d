/*
 * Turns request text into decoded name and value pairs, and plain text into HTML. Both parsers
 * walk the text from separator to separator and keep order and duplicates. The URL-encoded one
 * decodes each part after splitting, while the cookie one trims and unquotes without
 * percent-decoding. On the output side, htmlDocument escapes the title but leaves the body to its
 * caller.
 */
#include "standin/Forms.h"

#include <algorithm>
#include <cctype>

namespace qy::standin {

namespace {

// Gives -1 for a character that isn't a hex digit. Zero is a valid digit, so callers must test for
// >= 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// With plusAsSpace "%41+b" becomes "A b", without it "A+b". Output isn't scanned again, so "%2541"
// gives "%41".
std::string decode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusAsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string formDecode(std::string_view text) { return decode(text, true); }

std::string percentDecode(std::string_view text) { return decode(text, false); }

Fields parseUrlEncoded(std::string_view text) {
    Fields out;
    size_t start = 0;
    // At start == size the last piece is empty and skipped, and end + 1 then ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            // Splitting comes before decoding, so an escaped separator stays data: "a=b%26c" gives
            // "b&c". The first "=" splits, so "a=b=c" has the value "b=c".
            size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(formDecode(piece), "");
            else
                out.emplace_back(formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

Fields parseCookieHeader(std::string_view text) {
    Fields out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = trim(text.substr(start, end - start));
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            // Without "=" eq is npos, and substr takes the whole piece as the name.
            std::string_view name = trim(piece.substr(0, eq));
            std::string_view value = eq == std::string_view::npos ? std::string_view() : trim(piece.substr(eq + 1));
            // The length test keeps a lone quote from counting as both opening and closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            out.emplace_back(std::string(name), std::string(value));
        }
        start = end + 1;
    }
    return out;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string htmlDocument(const std::string& title, const std::string& bodyHtml) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + htmlEscape(title) + "</title></head>\n<body>\n" + bodyHtml + "\n</body></html>\n";
}

}  // namespace qy::standin
