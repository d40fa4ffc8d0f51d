#pragma once
// The debug log: off unless the `debugLog` setting or $QY_DEBUG_LOG turns it on. Lines go to
// stderr, or to a capture buffer in tests.
//
// Every line passes a redaction step first: a value after a key that names a secret
// (password, pwd, key, sign, secret, token...) in "k=v", "k: v" or JSON "k":"v" form, PEM key
// blocks, and any text registered with addSecret() print as "***". Callers still should not
// log secrets; this is the net under them.

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

class Log {
public:
    static bool enabled();
    // Tests and the program: force on or off, or follow the setting again (clearEnabled).
    static void setEnabled(bool on);
    static void clearEnabled();

    static void debug(std::string_view tag, std::string_view message);
    // Fields are printed as key=value; values under secret-looking keys print as "***".
    static void debug(std::string_view tag, std::string_view message, const Value& fields);

    // Exact texts never to print (a key or password once it is in memory).
    static void addSecret(std::string secret);
    static void clearSecrets();

    static bool isSecretKey(std::string_view key);
    static std::string redact(std::string_view text);

    // Tests: collect lines instead of printing them.
    static void startCapture();
    static std::string takeCapture();
    static void stopCapture();
};

}  // namespace platform
