/*
 * Builds the order text from key="value" fields, signs it and passes it to the payment client. The
 * short pasre and parse both end in the long pasre, which calls getOrderInfo, doRsa and
 * signedOrderText in that order. The client's callback brings the result to the receiver; an order
 * that could not be signed is reported to the receiver's OrderPayments through the run loop
 * instead. The receiver chosen with setResultTarget is the one piece of state kept here, and it is
 * held weakly.
 */
#include "pay/AlixPayUtil.h"

#include "platform/net/HttpClient.h"

#include "pay/AlipayResultTarget.h"
#include "pay/AlixPayOrder.h"
#include "pay/AlixPayResult.h"
#include "pay/PayLog.h"
#include "pay/PayReturn.h"
#include "pay/RSADataSigner.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/Application.h"

namespace qy {

namespace {

std::weak_ptr<AlipayResultTarget>& targetSlot() {
    static std::weak_ptr<AlipayResultTarget> target;
    return target;
}

// The text grows in call order, with "&" only between fields: partner="1" followed by
// seller_id="2" gives partner="1"&seller_id="2".
void field(std::string& out, const char* key, const std::string& value) {
    if (!out.empty()) out += "&";
    out += key;
    out += "=\"";
    out += value;
    out += "\"";
}

// The notify address as an order field carries it: everything but unreserved characters
// escaped, so ":" is "%3A" and "/" is "%2F".
std::string encodeNotifyUrl(const std::string& url) { return platform::urlEncode(url); }

std::string infoOrSetting(const char* infoKey, const std::string& fallback) {
    platform::Value v = platform::Bundle::main().infoDictionary().get(infoKey);
    return v.isText() && !v.text().empty() ? v.text() : fallback;
}

// An order that cannot be signed is not handed over; its payment fails on the next turn of
// the loop, as it would from the payment client.
void reportUnsignedOrder() {
    // OrderPayments::handOver is still running when its hand-off gets here; posting lets it return
    // before deliver sets the order back to Open.
    platform::RunLoop::main().post([] {
        auto target = AlixPayUtil::resultTarget();
        if (!target) return;
        PayOutcome outcome;
        outcome.kind = PayOutcome::Kind::Error;
        // Such a result has no result string and so names no order; as its kind is Error, deliver
        // assigns it to the payment that is out.
        outcome.result = AlixPayResult::withStatus(platform::PaymentClient::kFailed);
        target->paymentOrders().deliver(outcome);
    });
}

}  // namespace

void AlixPayUtil::setResultTarget(std::weak_ptr<AlipayResultTarget> target) { targetSlot() = std::move(target); }

// Gives null when no set receiver is alive and the delegate is of another type, so callers have to
// check.
std::shared_ptr<AlipayResultTarget> AlixPayUtil::resultTarget() {
    if (auto target = targetSlot().lock()) return target;
    return std::dynamic_pointer_cast<AlipayResultTarget>(platform::Application::shared().delegate());
}

std::shared_ptr<AlixPayOrder> AlixPayUtil::pasre(const std::string& tradeNO, const std::string& productName,
                                                 const std::string& productDescription, const std::string& amount,
                                                 const std::string& notifyURL) {
    const auto& settings = platform::Settings::shared();
    return pasre(infoOrSetting("Partner", settings.paymentPartnerId()),
                 infoOrSetting("Seller", settings.paymentSellerAccount()), tradeNO, productName, productDescription,
                 amount, notifyURL);
}

std::shared_ptr<AlixPayOrder> AlixPayUtil::pasre(const std::string& partner, const std::string& seller,
                                                 const std::string& tradeNO, const std::string& productName,
                                                 const std::string& productDescription, const std::string& amount,
                                                 const std::string& notifyURL) {
    auto order = std::make_shared<AlixPayOrder>();
    order->setPartner(partner);
    order->setSeller(seller);
    order->setTradeNO(tradeNO);
    order->setProductName(productName);
    order->setProductDescription(productDescription);
    order->setAmount(amount);
    order->setNotifyURL(notifyURL);

    // The partner, seller and notifyURL arguments go into the returned record; the order text
    // takes its own from Settings. kTimeLimit, "20m", has to agree with
    // OrderPayments::kPaymentLapseSeconds, 20 * 60 = 1200 seconds.
    std::string orderInfo = getOrderInfo(tradeNO, productName, productDescription, amount, kTimeLimit, notifyURL);
    std::optional<std::string> signature = doRsa(orderInfo);
    if (!signature) {
        payLog("order not signed, not handed over: " + orderInfo);
        reportUnsignedOrder();
        // The record is returned in this case too, so a caller learns of the failure only through
        // deliver.
        return order;
    }
    std::string signedText = signedOrderText(orderInfo, *signature);
    payLog("order: " + signedText);

    // Held weakly, so a payment in progress does not keep the receiver alive; a result that
    // arrives after it has gone is dropped.
    std::weak_ptr<AlipayResultTarget> target = resultTarget();
    platform::PaymentClient::shared().pay(signedText, kAppScheme, [target](const std::string& resultString) {
        if (auto t = target.lock()) t->paymentResult(resultString);
    });
    return order;
}

std::string AlixPayUtil::getOrderInfo(const std::string& tradeNO, const std::string& subject, const std::string& body,
                                      const std::string& totalFee, const std::string& itBPay,
                                      const std::string& /*notifyUrl: the configured address is what the service knows*/) {
    const auto& settings = platform::Settings::shared();
    std::string out;
    field(out, "partner", settings.paymentPartnerId());
    field(out, "seller_id", settings.paymentSellerAccount());
    // AlixPayResult::tradeNumber searches the returned text for this very name and quoting, and
    // OrderPayments looks the value up among its order ids.
    field(out, "out_trade_no", tradeNO);
    field(out, "subject", subject);
    field(out, "body", body);
    field(out, "total_fee", totalFee);
    field(out, "notify_url", encodeNotifyUrl(settings.paymentNotifyUrl()));
    field(out, "service", "mobile.securitypay.pay");
    field(out, "payment_type", "1");
    field(out, "_input_charset", "utf-8");
    field(out, "it_b_pay", itBPay);
    return out;
}

std::optional<std::string> AlixPayUtil::doRsa(const std::string& orderInfo) {
    return makeOrderSigner(platform::Settings::shared().paymentPrivateKey())->signString(orderInfo);
}

// Has to run after signing, since the signature covers orderInfo alone. The sign goes before the
// sign type, the order parseFormStr also expects.
std::string AlixPayUtil::signedOrderText(const std::string& orderInfo, const std::string& signature) {
    std::string out = orderInfo;
    field(out, "sign", signature);
    field(out, "sign_type", "RSA");
    return out;
}

// Does more than read: a non-null info is signed and handed over at once, without the check for a
// payment already out that OrderPayments::handOver makes.
std::shared_ptr<AlixPayOrder> AlixPayUtil::parse(const platform::Value& info) {
    if (info.isNull()) return nullptr;
    auto text = [&](const char* key) { return info.get(key).stringValue(); };
    return pasre(text("AlixPayPartner"), text("AlixPaySeller"), text("AlixPayTradeNO"), text("AlixPayProductName"),
                 text("AlixPayProductDescription"), text("AlixPayAmount"), text("AlixPayNotifyURL"));
}

}  // namespace qy
