/*
 * Turns an hour text into a one-hour range and reads single values from the login record, afresh
 * at each call.
 */
#include "jx/JxText.h"

#include <cstdio>

#include "account/LoginState.h"
#include "platform/core/Utf8.h"
#include "platform/core/ValueText.h"

namespace qy::jx {

using platform::Value;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string timeRange(const std::string& text) {
    // Five characters mean at least five bytes, so the two index reads stay inside the text.
    if (platform::utf8::length(text) < 5 || !isDigit(text[0]) || !isDigit(text[1])) return text;
    const std::string start = platform::utf8::characters(text, 0, 5);
    int next = (text[0] - '0') * 10 + (text[1] - '0') + 1;
    // Wraps past midnight: "23:00" gives 24, which becomes 0 and prints as "00".
    if (next >= 24) next -= 24;
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02d", next);
    return start + "-" + hour + start.substr(2);
}

std::string stageText() { return textOf(jxLoginInfo()["state"]["state"]); }

Value studentInfo(const std::string& key) { return jxLoginInfo()["stuInfo"][key]; }

}  // namespace qy::jx
