/*
 * Turns a returning payment into a PayOutcome, the form OrderPayments::deliver takes. An in-app
 * string is parsed directly; an opened or launch address must first carry the return host, and
 * then its query is percent-decoded and parsed. Both roads meet in outcomeFor, where the status
 * separates Success from Error.
 */
#include "pay/PayReturn.h"

#include "pay/AlixPayResult.h"
#include "pay/PayLog.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Utf8.h"
#include "platform/net/Url.h"

namespace qy {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict: a stray "%" or bytes that are not UTF-8 mean the text does not decode.
std::optional<std::string> percentDecodeUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // A missing digit counts as -1, so "%7" at the end of the text fails, while "%7B" gives 7
        // * 16 + 11 = 123, which is "{".
        int hi = i + 1 < s.size() ? hexDigit(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(char(hi * 16 + lo));
        i += 2;
    }
    // Checked on the whole text, as one character can span several escapes: "%E6%9C%AA" is a
    // single one.
    if (!platform::utf8::isValid(out)) return std::nullopt;
    return out;
}

PayOutcome outcomeFor(std::shared_ptr<AlixPayResult> result) {
    PayOutcome o;
    o.kind = result && result->statusCode() == AlixPayResult::kPaid ? PayOutcome::Kind::Success
                                                                     : PayOutcome::Kind::Error;
    o.result = std::move(result);
    return o;
}

}  // namespace

PayOutcome PayReturn::handleInAppResult(const std::string& resultString) {
    PayOutcome o = outcomeFor(AlixPayResult::initWithString(resultString));
    // Set whatever the status, paid included. The result is not null here, because initWithString
    // returns an object for any text.
    o.alertText = std::to_string(o.result->statusCode());
    payLog("payment result:\n" + o.result->description());
    return o;
}

PayOutcome PayReturn::handleOpenURL(const std::string& url) {
    auto result = resultForURL(url);
    if (!result) {
        // The result is left unset: deliver takes that as an address that is no payment return and
        // changes no order.
        PayOutcome o;
        o.kind = PayOutcome::Kind::Error;
        return o;
    }
    // Logged first, because the move below empties the pointer.
    payLog("payment return:\n" + result->description());
    return outcomeFor(std::move(result));
}

PayOutcome PayReturn::handleLaunchURL(const std::string& url, bool singleTask) {
    if (!singleTask || url.empty()) return {};
    return handleOpenURL(url);
}

PayOutcome PayReturn::handleLaunchOptions(const platform::Value& launchOptions) {
    platform::Value url = launchOptions.get("UIApplicationLaunchOptionsURLKey");
    if (!url.isText()) return {};
    return handleLaunchURL(url.text(), isSingleTask());
}

std::shared_ptr<AlixPayResult> PayReturn::resultForURL(const std::string& url) {
    if (url.empty()) return nullptr;
    const platform::UrlParts parts = platform::splitUrl(url);
    if (!parts.authority || parts.host != kReturnHost) return nullptr;
    return resultFromURL(url);
}

std::shared_ptr<AlixPayResult> PayReturn::resultFromURL(const std::string& url) {
    const platform::UrlParts parts = platform::splitUrl(url);
    std::optional<std::string> decoded;
    if (parts.query) decoded = percentDecodeUtf8(*parts.query);
    // A return without a readable query still counts as one: its status is 0, so it becomes an
    // Error that names no order.
    if (!decoded) return std::make_shared<AlixPayResult>();
    return AlixPayResult::initWithString(*decoded);
}

bool PayReturn::isSingleTask(double systemVersion, const std::string& machineIdentifier) {
    // Version 3.2 is single-task on every model, 4.0 only on the two named here.
    return systemVersion < 4.0 || machineIdentifier.find("iPod1,1") != std::string::npos ||
           machineIdentifier.find("iPod2,1") != std::string::npos;
}

bool PayReturn::isSingleTask() {
    const auto& device = platform::DeviceProfile::current();
    return isSingleTask(device.systemVersionNumber(), device.machine);
}

}  // namespace qy
