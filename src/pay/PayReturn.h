#pragma once
// The two roads a payment result takes back into the app, as the application delegate runs
// them: the payment client's in-app answer (a result string, shown in an alert first) and an
// opened address "<scheme>://safepay/?<percent-encoded result string>". Each road gives a
// PayOutcome, which the run's OrderPayments acts on (the alert, if any, first).

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class AlixPayResult;

struct PayOutcome {
    enum class Kind { Nothing, Success, Error };
    Kind kind = Kind::Nothing;
    // Success: the result (status 9000). Error: the result, or none for an address that is
    // not a payment return.
    std::shared_ptr<AlixPayResult> result;
    // The in-app road's alert text (the status code), shown before the page hears of it,
    // titled PayReturn::kAlertTitle with the single button PayReturn::kAlertButton.
    std::optional<std::string> alertText;
};

class PayReturn {
public:
    static constexpr const char* kAlertTitle = "晴屿畅途";
    static constexpr const char* kAlertButton = "取消";
    static constexpr const char* kReturnHost = "safepay";

    // The in-app road: parse, alert with the status, then success or error.
    static PayOutcome handleInAppResult(const std::string& resultString);
    // The opened-address road (the delegate answers YES for every address): success for a
    // paid result, error otherwise, error with none when the host is not "safepay".
    static PayOutcome handleOpenURL(const std::string& url);
    // A launch address on a device without multitasking. No payment is out at launch, so
    // it acts on no order; it is read like any opened address all the same.
    static PayOutcome handleLaunchURL(const std::string& url, bool singleTask);
    // The same from the launch options ("UIApplicationLaunchOptionsURLKey") on this device.
    static PayOutcome handleLaunchOptions(const platform::Value& launchOptions);

    // The result an opened address carries: none unless its host is exactly "safepay".
    static std::shared_ptr<AlixPayResult> resultForURL(const std::string& url);
    // The address's query, percent-decoded as UTF-8, parsed; a missing query or one that
    // does not decode gives a result of status 0.
    static std::shared_ptr<AlixPayResult> resultFromURL(const std::string& url);

    // A device that cannot keep the app running in the background.
    static bool isSingleTask(double systemVersion, const std::string& machineIdentifier);
    // The same for the device the app runs on.
    static bool isSingleTask();
};

}  // namespace qy
