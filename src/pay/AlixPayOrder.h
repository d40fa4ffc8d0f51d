/*
 * Holds one payment's details as plain texts, each set independently and stored without checks or
 * conversion. An empty text means "not set", and description() decides what that leads to: the
 * field is dropped, or a default is written in its place. Such defaults appear only in the
 * returned text, so the getters still give the empty value.
 */
#pragma once
// The order record the payment hand-off fills and returns. Its description() is for the log;
// the text actually signed and sent is built by AlixPayUtil::getOrderInfo.

#include <string>

#include "platform/core/Value.h"

namespace qy {

class AlixPayOrder {
public:
    AlixPayOrder();

    const std::string& partner() const { return m_partner; }
    void setPartner(std::string v) { m_partner = std::move(v); }
    const std::string& appName() const { return m_appName; }
    void setAppName(std::string v) { m_appName = std::move(v); }
    const std::string& bizType() const { return m_bizType; }
    void setBizType(std::string v) { m_bizType = std::move(v); }
    const std::string& seller() const { return m_seller; }
    void setSeller(std::string v) { m_seller = std::move(v); }
    const std::string& tradeNO() const { return m_tradeNO; }
    void setTradeNO(std::string v) { m_tradeNO = std::move(v); }
    const std::string& productName() const { return m_productName; }
    void setProductName(std::string v) { m_productName = std::move(v); }
    const std::string& productDescription() const { return m_productDescription; }
    void setProductDescription(std::string v) { m_productDescription = std::move(v); }
    const std::string& amount() const { return m_amount; }
    void setAmount(std::string v) { m_amount = std::move(v); }
    const std::string& notifyURL() const { return m_notifyURL; }
    void setNotifyURL(std::string v) { m_notifyURL = std::move(v); }
    const std::string& serviceName() const { return m_serviceName; }
    void setServiceName(std::string v) { m_serviceName = std::move(v); }
    const std::string& inputCharset() const { return m_inputCharset; }
    void setInputCharset(std::string v) { m_inputCharset = std::move(v); }
    const std::string& returnUrl() const { return m_returnUrl; }
    void setReturnUrl(std::string v) { m_returnUrl = std::move(v); }
    const std::string& paymentType() const { return m_paymentType; }
    void setPaymentType(std::string v) { m_paymentType = std::move(v); }
    const std::string& itBPay() const { return m_itBPay; }
    void setItBPay(std::string v) { m_itBPay = std::move(v); }
    const std::string& showUrl() const { return m_showUrl; }
    void setShowUrl(std::string v) { m_showUrl = std::move(v); }
    // Further key-value texts appended to the description (a copy: read-only to callers).
    platform::Value extraParams() const { return m_extraParams.copy(); }

    // key="value" fields joined by "&", with defaults for the service fields.
    std::string description() const;

private:
    std::string m_partner;
    std::string m_appName;
    std::string m_bizType;
    // Appears as seller_id in the description, not under the member's name.
    std::string m_seller;
    // Appears as out_trade_no; when empty, the key is missing too, rather than written with an
    // empty value.
    std::string m_tradeNO;
    std::string m_productName;
    std::string m_productDescription;
    // Written as total_fee exactly as set: "12.50" stays "12.50", with no rounding.
    std::string m_amount;
    std::string m_notifyURL;
    // This and the next five members are the ones with defaults, so their keys are present in
    // every description.
    std::string m_serviceName;
    std::string m_inputCharset;
    std::string m_returnUrl;
    std::string m_paymentType;
    // Empty gives it_b_pay="1d"; a set value such as "30m" replaces it.
    std::string m_itBPay;
    std::string m_showUrl;
    // Made an empty dictionary by the constructor, so there is one to copy and to walk from the
    // start.
    platform::Value m_extraParams;
};

}  // namespace qy
