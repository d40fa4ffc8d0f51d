/*
 * Writes an order as one line of text in a fixed field order. Order details that are empty are
 * left out, while the service fields are written regardless, with a default for an empty one, so
 * the text is never empty.
 */
#include "pay/AlixPayOrder.h"

namespace qy {

namespace {

const char* kPlaceholderUrl = "http://localhost/";

// The separator goes in front of every field but the first: partner "A", then total_fee "5", gives
// partner="A"&total_fee="5".
void field(std::string& out, const char* key, const std::string& value) {
    if (!out.empty()) out += "&";
    out += key;
    out += "=\"";
    out += value;
    out += "\"";
}

// Returns a reference to one of its arguments, so a fallback must outlive the use of the result;
// the callers pass static strings.
const std::string& orDefault(const std::string& v, const std::string& fallback) {
    return v.empty() ? fallback : v;
}

}  // namespace

AlixPayOrder::AlixPayOrder() : m_extraParams(platform::Value::dictionary()) {}

std::string AlixPayOrder::description() const {
    static const std::string service = "mobile.securitypay.pay", charset = "utf-8", type = "1",
                             placeholder = kPlaceholderUrl, limit = "1d";
    std::string out;
    if (!m_partner.empty()) field(out, "partner", m_partner);
    if (!m_seller.empty()) field(out, "seller_id", m_seller);
    if (!m_tradeNO.empty()) field(out, "out_trade_no", m_tradeNO);
    if (!m_productName.empty()) field(out, "subject", m_productName);
    if (!m_productDescription.empty()) field(out, "body", m_productDescription);
    if (!m_amount.empty()) field(out, "total_fee", m_amount);
    if (!m_notifyURL.empty()) field(out, "notify_url", m_notifyURL);
    field(out, "service", orDefault(m_serviceName, service));
    field(out, "payment_type", orDefault(m_paymentType, type));
    field(out, "_input_charset", orDefault(m_inputCharset, charset));
    field(out, "it_b_pay", orDefault(m_itBPay, limit));
    field(out, "return_url", orDefault(m_returnUrl, placeholder));
    field(out, "show_url", orDefault(m_showUrl, placeholder));
    if (!m_appName.empty()) field(out, "app_name", m_appName);
    if (!m_bizType.empty()) field(out, "biz_type", m_bizType);
    // Extra entries come last, after all the fixed fields.
    for (const auto& [key, value] : m_extraParams.entries()) field(out, key.c_str(), value.stringValue());
    return out;
}

}  // namespace qy
