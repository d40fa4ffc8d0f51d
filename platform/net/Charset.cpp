/*
 * Finds the charset a Content-Type names and turns reply bytes into UTF-8. decodeText tries the
 * cheap roads first: direct expansion for Latin-1, a plain copy for valid UTF-8, and an ICU
 * converter for the rest. Any ICU failure falls back to Latin-1, so callers get text and no error.
 * Each call opens its own converter and nothing is kept between calls.
 */
#include "platform/net/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {

namespace {

// ASCII letters only, so the result does not depend on the process locale as tolower would.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string latin1(const Bytes& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (uint8_t b : bytes) {
        if (b < 0x80) {
            out += char(b);
        } else {
            // Two bytes for each value from 0x80 up: 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Always U+FFFD: ICU's own substitution writes U+001A for some single-byte errors.
void substituteReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                           UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset/close/clone: nothing to write
    static const UChar kReplacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    // ICU calls this with err already set to the conversion error; had it not been cleared,
    // nothing would be written and the conversion would stop.
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Strict UTF-8 check (no overlongs, no surrogates, nothing past U+10FFFF), so that valid text,
// the usual case, skips the converter.
bool isValidUtf8(const Bytes& b) {
    size_t i = 0, n = b.size();
    while (i < n) {
        uint8_t c = b[i];
        if (c < 0x80) { ++i; continue; }
        size_t len = 0;
        // Bounds for the second byte, narrowed after four lead bytes: E0 and F0 to bar overlongs,
        // ED to bar surrogates, F4 to stop at U+10FFFF. F4 90 80 80 would be U+110000 and fails.
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
        else return false;
        // A sequence cut off by the end of the text is invalid; this also keeps the reads below in
        // bounds.
        if (i + len > n) return false;
        if (b[i + 1] < lo || b[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (b[i + k] < 0x80 || b[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

}  // namespace

std::string charsetFromContentType(std::string_view contentType) {
    size_t pos = contentType.find(';');
    while (pos != std::string_view::npos) {
        std::string_view rest = contentType.substr(pos + 1);
        size_t next = rest.find(';');
        std::string_view param = trim(rest.substr(0, next));
        size_t eq = param.find('=');
        // The first charset parameter wins, even when its value is empty.
        if (eq != std::string_view::npos && lower(trim(param.substr(0, eq))) == "charset") {
            std::string_view value = trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(trim(value));
        }
        // next counts from the start of rest, which is pos + 1: in "a;b;c" pos 1 and next 1 lead
        // to 3, the second semicolon.
        pos = next == std::string_view::npos ? next : pos + 1 + next;
    }
    return {};
}

std::string decodeText(const Bytes& bytes, std::string_view charset) {
    std::string name = lower(trim(charset));
    if (name.empty() || name == "iso-8859-1" || name == "latin1" || name == "iso8859-1")
        return latin1(bytes);
    // Servers that say GB2312 commonly send GBK characters; GBK is the superset.
    if (name == "gb2312" || name == "x-gbk" || name == "gb_2312-80") name = "gbk";
    // UTF-8 with errors goes on to ICU, which replaces the bad parts and keeps the rest.
    if ((name == "utf-8" || name == "utf8") && isValidUtf8(bytes))
        return std::string(bytes.begin(), bytes.end());
    // ICU takes the length as int32_t, so a longer body cannot be passed to it.
    if (bytes.size() > size_t(INT32_MAX)) return latin1(bytes);

    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> cnv(ucnv_open(name.c_str(), &err));
    // A name ICU does not know ends here.
    if (U_FAILURE(err) || !cnv) return latin1(bytes);
    err = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), substituteReplacement, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return latin1(bytes);

    err = U_ZERO_ERROR;
    icu::UnicodeString text(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()),
                            cnv.get(), err);
    if (U_FAILURE(err)) return latin1(bytes);
    std::string out;
    text.toUTF8String(out);  // unpaired surrogates come out as U+FFFD
    return out;
}

}  // namespace platform
