/*
 * Turns the text the payment client sends back into a status, a message, the signed part, the sign
 * type and the sign. initWithString tries JSON first and falls back to parseFormStr for the plain
 * form; both fill the same optional fields, and one that cannot be read stays empty. OrderPayments
 * then calls tradeNumber, which searches the signed part, to find the order a result belongs to.
 */
#include "pay/AlixPayResult.h"

#include <climits>

#include "platform/core/Value.h"

namespace qy {

namespace {

const std::string kSignTypeMarker = "&sign_type=\"";
const std::string kSignMarker = "sign=\"";
const std::string kSignFieldMarker = "&sign=\"";

// Clamps instead of casting: 4294976296 is 2^32 + 9000, which a cast to a 32-bit int would
// commonly turn into kPaid; here it becomes INT_MAX.
int clampedInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// Changes bytes one for one, so a position found in the lowered copy is valid in the original text
// too.
std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

std::shared_ptr<AlixPayResult> AlixPayResult::initWithString(const std::string& s) {
    auto r = std::make_shared<AlixPayResult>();
    platform::Value parsed = platform::Value::fromJson(s);
    if (parsed.isNull()) {
        r->parseFormStr(s);
        return r;
    }
    platform::Value memo = parsed.get("memo");
    if (!memo.isDict()) return r;
    r->m_statusCode = clampedInt(memo.get("ResultStatus").intValue());
    platform::Value message = memo.get("memo");
    r->m_statusMessage = message.isText() ? message.text() : message.stringValue();
    // In the JSON form only a paid status goes on to the signed part, so for another status there
    // is no result string and tradeNumber gives "".
    if (r->m_statusCode != kPaid) return r;

    platform::Value result = memo.get("result");
    if (!result.isText()) return r;
    const std::string& t = result.text();
    auto typePos = t.find(kSignTypeMarker);
    if (typePos == std::string::npos) return r;
    r->m_resultString = t.substr(0, typePos);
    auto typeStart = typePos + kSignTypeMarker.size();
    auto typeEnd = t.find('"', typeStart);
    if (typeEnd == std::string::npos || typeEnd == typeStart) return r;
    r->m_signType = t.substr(typeStart, typeEnd - typeStart);
    // The service has written the sign field's name in either case.
    auto signPos = asciiLower(t).find(kSignMarker, typeEnd);
    if (signPos == std::string::npos) return r;
    auto signStart = signPos + kSignMarker.size();
    auto signEnd = t.find('"', signStart);
    if (signEnd == std::string::npos || signEnd == signStart) return r;
    r->m_signString = t.substr(signStart, signEnd - signStart);
    return r;
}

std::shared_ptr<AlixPayResult> AlixPayResult::withStatus(int statusCode) {
    auto r = std::make_shared<AlixPayResult>();
    r->m_statusCode = statusCode;
    return r;
}

void AlixPayResult::parseFormStr(const std::string& s) {
    std::string key, value, status, memo, result;
    bool sawMemo = false;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        // An "=" before "{" ends a section name: in resultStatus={9000}; the text collected so far
        // moves to key and the brace is skipped. Before another character the "=" belongs to the
        // value, as in partner="1".
        if (c == '=') {
            if (i + 1 < n && s[i + 1] == '{') {
                key += value;
                value.clear();
                ++i;
            } else if (i + 1 < n) {
                value.push_back(c);
            }
            continue;
        }
        // A "}" closes the section only before ";" or at the end of the text, so other closing
        // braces stay in the value.
        if (c == '}' && (i + 1 == n || s[i + 1] == ';')) {
            if (key == "resultStatus") {
                status += value;
            } else if (key == "memo") {
                memo += value;
                sawMemo = true;
            } else if (key == "result") {
                result += value;
            }
            key.clear();
            value.clear();
            ++i;  // the ";" (or past the end)
            continue;
        }
        value.push_back(c);
    }

    const std::string& r = result;
    if (auto typePos = r.find(kSignTypeMarker); typePos != std::string::npos) {
        auto typeStart = typePos + kSignTypeMarker.size();
        if (auto typeEnd = r.find('"', typeStart); typeEnd != std::string::npos) {
            if (typeEnd > typeStart) m_signType = r.substr(typeStart, typeEnd - typeStart);
            // The separator before the marker is dropped as well. In
            // a="1"&sign="XY"&sign_type="RSA" the marker is at 6, so the first 5 characters,
            // a="1", are kept.
            if (auto p = r.find(kSignMarker); p != std::string::npos && p >= 1) m_resultString = r.substr(0, p - 1);
            auto f = r.find(kSignFieldMarker);
            // The sign field must come before the sign type; its closing quote stands just
            // before the sign-type marker.
            if (f != std::string::npos && f < typePos) {
                auto start = f + kSignFieldMarker.size();
                // In the same example start is 12 and typePos 15, which gives 15 - 1 - 12 = 2
                // characters, XY. The test keeps the unsigned subtraction from wrapping when
                // typePos equals start.
                if (typePos >= start + 1) m_signString = r.substr(start, typePos - 1 - start);
            }
        }
    }
    m_statusCode = clampedInt(platform::Value(status).intValue());
    // A string without a memo section keeps the "unknown error" message.
    if (sawMemo) m_statusMessage = memo;
}

std::string AlixPayResult::tradeNumber() const {
    if (!m_resultString) return {};
    static const std::string kField = "out_trade_no=\"";
    const std::string& r = *m_resultString;
    // A whole field: at the start or after a field separator.
    for (size_t at = r.find(kField); at != std::string::npos; at = r.find(kField, at + 1)) {
        // A match in the tail of a longer name, such as xout_trade_no, is passed over and the
        // search goes on one character later.
        if (at != 0 && r[at - 1] != '&') continue;
        const size_t start = at + kField.size();
        const size_t end = r.find('"', start);
        if (end == std::string::npos) return {};
        return r.substr(start, end - start);
    }
    return {};
}

std::string AlixPayResult::description() const {
    std::string out = "statusCode=" + std::to_string(m_statusCode) + "\n";
    out += "statusMessage=" + m_statusMessage + "\n";
    out += "signType=" + (m_signType ? *m_signType : std::string("(null)")) + "\n";
    out += "signString=" + (m_signString ? *m_signString : std::string("(null)")) + "\n";
    return out;
}

}  // namespace qy
