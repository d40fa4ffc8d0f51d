#include "jx/JxText.h"

#include <cstdio>

#include "account/LoginState.h"

namespace qy::jx {

using platform::Value;

std::string textOf(const Value& value) {
    if (value.isText()) return value.text();
    if (value.isNumber() && !value.isBool()) return value.stringValue();
    return {};
}

namespace {

// Byte length of the first n characters of UTF-8 text, or npos when it has fewer.
size_t bytesOfCharacters(const std::string& text, size_t n) {
    size_t i = 0;
    for (size_t count = 0; count < n; ++count) {
        if (i >= text.size()) return std::string::npos;
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t step = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        i = std::min(text.size(), i + step);
    }
    return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string timeRange(const std::string& text) {
    const size_t startBytes = bytesOfCharacters(text, 5);
    if (startBytes == std::string::npos || !isDigit(text[0]) || !isDigit(text[1])) return text;
    const std::string start = text.substr(0, startBytes);
    int next = (text[0] - '0') * 10 + (text[1] - '0') + 1;
    if (next >= 24) next -= 24;
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02d", next);
    return start + "-" + hour + start.substr(2);
}

std::string stageText() { return textOf(jxLoginInfo()["state"]["state"]); }

Value studentInfo(const std::string& key) { return jxLoginInfo()["stuInfo"][key]; }

}  // namespace qy::jx
