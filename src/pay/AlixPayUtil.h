#pragma once
// The payment hand-off: builds the payment order text for an order, signs it with the
// merchant's key and hands it to the payment client, naming the application delegate as
// the receiver of the result (see PayReturn for the way back).

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class AlixPayOrder;
class AlipayResultTarget;

class AlixPayUtil {
public:
    // The app's address scheme the payment client reopens the app with.
    static constexpr const char* kAppScheme = "TarnKovaltSchemes";
    static constexpr const char* kTimeLimit = "20m";

    // The payment page's entry: partner and seller from the app's configuration.
    static std::shared_ptr<AlixPayOrder> pasre(const std::string& tradeNO, const std::string& productName,
                                               const std::string& productDescription, const std::string& amount,
                                               const std::string& notifyURL);
    // Builds, signs and hands over; returns the order record. When the order cannot be
    // signed nothing is handed over and the payment out fails instead.
    static std::shared_ptr<AlixPayOrder> pasre(const std::string& partner, const std::string& seller,
                                               const std::string& tradeNO, const std::string& productName,
                                               const std::string& productDescription, const std::string& amount,
                                               const std::string& notifyURL);
    // The eleven order fields. The notify field is always the configured notify address.
    static std::string getOrderInfo(const std::string& tradeNO, const std::string& subject, const std::string& body,
                                    const std::string& totalFee, const std::string& itBPay,
                                    const std::string& notifyUrl);
    // The order text's signature with the configured merchant key, or none.
    static std::optional<std::string> doRsa(const std::string& orderInfo);
    // An order from a dictionary of "AlixPay..." keys; none for none.
    static std::shared_ptr<AlixPayOrder> parse(const platform::Value& info);

    // The receiver named to the payment client: the one set here, else the application's
    // delegate when it is an AlipayResultTarget.
    static void setResultTarget(std::weak_ptr<AlipayResultTarget> target);
    static std::shared_ptr<AlipayResultTarget> resultTarget();

    // The signed text: order text, then sign and sign_type fields.
    static std::string signedOrderText(const std::string& orderInfo, const std::string& signature);
};

}  // namespace qy
