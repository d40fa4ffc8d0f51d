#include "tickets/TicketText.h"

#include "account/LoginState.h"

namespace qy::tickets {

using platform::Value;

bool isTicketLoggedIn() {
    const Value info = ticketLoginInfo();
    return info.isDict() && info["success"] == Value("1");
}

std::string ticketUser() { return textOf(ticketUserId()); }

std::string textOf(const Value& v) {
    if (v.isText()) return v.text();
    if (v.isNumber()) return v.description();
    return {};
}

namespace {

// Byte offset of character `index` (the text's size when it has fewer).
size_t offsetOf(const std::string& text, size_t index) {
    size_t pos = 0;
    for (size_t seen = 0; pos < text.size() && seen < index; ++seen) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos;
}

}  // namespace

std::string chars(const std::string& text, size_t from, size_t count) {
    const size_t begin = offsetOf(text, from);
    const size_t end = begin + offsetOf(text.substr(begin), count);
    return text.substr(begin, end - begin);
}

size_t charCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string dashedDate(const std::string& d) {
    if (charCount(d) != 8) return d;
    return chars(d, 0, 4) + "-" + chars(d, 4, 2) + "-" + chars(d, 6, 2);
}

}  // namespace qy::tickets
