/*
 * Builds a debug line, blanks the secrets in it and sends it to stderr or the capture buffer. Both
 * debug() forms stop at once when logging is off, and otherwise pass the finished line through
 * redact() and then emit(), so tag, message and fields are all covered. One mutex guards the
 * forced switch, the capture buffer and the registered secrets. It is not recursive, so a function
 * holding it must not call another that locks it.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/Settings.h"

namespace platform {

namespace {
struct LogState {
    std::mutex mutex;
    std::optional<bool> forced;
    bool capturing = false;
    std::string captured;
    std::vector<std::string> secrets;
};

LogState& state() {
    static LogState s;
    return s;
}

// Matched as substrings of the lower-cased key, so "apiKey" and "session_id" count, and so does
// "monkey". A word added here must be lower case.
const char* const kSecretWords[] = {"password", "passwd", "pwd", "pass", "key", "sign",
                                    "secret", "token", "credential", "auth", "cookie", "session"};

bool isKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Replaces PEM blocks ("-----BEGIN ... KEY-----" .. "-----END ...-----") whole.
std::string redactPem(std::string text) {
    size_t at = 0;
    while ((at = text.find("-----BEGIN", at)) != std::string::npos) {
        size_t end = text.find("-----END", at);
        // end + 8 steps over "-----END" itself, so the search finds the dashes that close the END
        // line, and the + 5 below takes them in too. With no END marker or no closing dashes,
        // everything to the end of the text goes.
        size_t stop = end == std::string::npos ? text.size() : text.find("-----", end + 8);
        stop = stop == std::string::npos ? text.size() : stop + 5;
        text.replace(at, stop - at, "***");
        at += 3;
    }
    return text;
}

void emit(std::string line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.capturing) {
        s.captured += line;
        s.captured += '\n';
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
}  // namespace

bool Log::enabled() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.forced) return *s.forced;
    }
    // An unset or empty variable, or "0", does not turn logging off; it leaves the choice to the
    // setting.
    if (const char* env = std::getenv("QY_DEBUG_LOG"); env && *env && std::string_view(env) != "0") return true;
    return Settings::shared().debugLog();
}

void Log::setEnabled(bool on) {
    std::lock_guard lock(state().mutex);
    state().forced = on;
}

void Log::clearEnabled() {
    std::lock_guard lock(state().mutex);
    state().forced.reset();
}

bool Log::isSecretKey(std::string_view key) {
    std::string k = lower(key);
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                       [&](const char* w) { return k.find(w) != std::string::npos; });
}

// Three passes over a copy: PEM blocks, then registered secrets, then values after secret keys.
// "user=bob&token=abc" becomes "user=bob&token=***".
std::string Log::redact(std::string_view input) {
    std::string text = redactPem(std::string(input));
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        for (auto& secret : s.secrets) {
            if (secret.empty()) continue;
            size_t at = 0;
            while ((at = text.find(secret, at)) != std::string::npos) {
                text.replace(at, secret.size(), "***");
                at += 3;
            }
        }
    }
    // key=value, key: value, "key":"value" — find each key, then blank its value
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (!isKeyChar(text[i])) {
            out += text[i++];
            continue;
        }
        size_t start = i;
        while (i < text.size() && isKeyChar(text[i])) ++i;
        std::string_view key(text.data() + start, i - start);
        out.append(key);
        size_t j = i;
        if (j < text.size() && text[j] == '"') ++j;  // closing quote of a JSON key
        while (j < text.size() && text[j] == ' ') ++j;
        // For an ordinary key only its name has been copied. The scan resumes right after it, so
        // its value is searched too: "url=token=5" becomes "url=token=***".
        if (j >= text.size() || (text[j] != '=' && text[j] != ':') || !isSecretKey(key)) continue;
        ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        out.append(text, i, j - i);
        size_t valueEnd = j;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            char q = text[j];
            valueEnd = j + 1;
            while (valueEnd < text.size() && text[valueEnd] != q) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the value.
                if (text[valueEnd] == '\\') ++valueEnd;
                ++valueEnd;
            }
            out += q;
            out += "***";
            if (valueEnd < text.size()) out += q, ++valueEnd;
        } else {
            while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != ' ' && text[valueEnd] != ',' &&
                   text[valueEnd] != ';' && text[valueEnd] != '\n' && text[valueEnd] != '}')
                ++valueEnd;
            if (valueEnd > j) out += "***";
        }
        // A backslash at the very end of the text carries valueEnd one past it, hence the min.
        i = std::min(valueEnd, text.size());
    }
    return out;
}

void Log::debug(std::string_view tag, std::string_view message) {
    if (!enabled()) return;
    std::string line = "[";
    line.append(tag);
    line += "] ";
    line.append(message);
    emit(redact(line));
}

void Log::debug(std::string_view tag, std::string_view message, const Value& fields) {
    if (!enabled()) return;
    std::string line = "[";
    line.append(tag);
    line += "] ";
    line.append(message);
    for (auto& [k, v] : fields.entries()) {
        line += ' ';
        line += k;
        line += '=';
        // Blanked here by key, since redact() ends an unquoted value at the first space or comma
        // and would keep the "b" of "a b". Containers print as JSON, so redact() can still match
        // the keys inside them.
        line += isSecretKey(k) ? std::string("***") : (v.isDict() || v.isArray() ? v.toJson() : v.stringValue());
    }
    emit(redact(line));
}

void Log::addSecret(std::string secret) {
    if (secret.size() < 3) return;  // blanking tiny texts would blank half the log
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.secrets.begin(), s.secrets.end(), secret) == s.secrets.end()) s.secrets.push_back(std::move(secret));
}

void Log::clearSecrets() {
    std::lock_guard lock(state().mutex);
    state().secrets.clear();
}

void Log::startCapture() {
    std::lock_guard lock(state().mutex);
    state().capturing = true;
    state().captured.clear();
}

// Empties the buffer but leaves capturing on, so a test can take the lines in batches.
// stopCapture() discards whatever was not taken.
std::string Log::takeCapture() {
    std::lock_guard lock(state().mutex);
    return std::exchange(state().captured, std::string());
}

void Log::stopCapture() {
    std::lock_guard lock(state().mutex);
    state().capturing = false;
    state().captured.clear();
}

}  // namespace platform
