#include "pay/PaymentWaits.h"

#include "pay/AlipayDelegate.h"
#include "pay/AlixPayResult.h"
#include "pay/PayLog.h"
#include "pay/PayReturn.h"

namespace qy {

void PaymentWaits::await(const std::string& orderId, std::weak_ptr<AlipayDelegate> page) {
    m_waits[orderId] = std::move(page);
    m_last = orderId;
}

PaymentWaits::Route PaymentWaits::route(const PayOutcome& outcome) {
    Route to;
    auto shown = [](const std::weak_ptr<AlipayDelegate>& weak) {
        auto page = weak.lock();
        return page && page->waitsForPayment() ? page : nullptr;
    };
    if (outcome.kind == PayOutcome::Kind::Success) {
        const std::string order = outcome.result ? outcome.result->tradeNumber() : std::string();
        auto it = m_waits.find(order);
        if (order.empty() || it == m_waits.end()) {
            // Not an order handed over here, or one whose result was heard already.
            payLog("paid result for no waiting order: \"" + order + "\"");
            return to;
        }
        to.page = shown(it->second);
        m_waits.erase(it);
        if (m_last == order) m_last.clear();
        m_paid.emplace(order, Confirmation::None);
        if (!to.page) to.paidWithoutPage = order;
        return to;
    }
    if (outcome.kind == PayOutcome::Kind::Error) {
        std::string order = outcome.result ? outcome.result->tradeNumber() : std::string();
        if (!m_waits.count(order)) order = m_last;
        auto it = m_waits.find(order);
        if (it == m_waits.end()) return to;
        to.page = shown(it->second);
        // A payment result ends the wait; an address that carried none (another app's) does not.
        if (outcome.result) {
            m_waits.erase(it);
            if (m_last == order) m_last.clear();
        }
    }
    return to;
}

PaymentWaits::Confirmation PaymentWaits::confirmation(const std::string& orderId) const {
    auto it = m_paid.find(orderId);
    return it == m_paid.end() ? Confirmation::None : it->second;
}

void PaymentWaits::setConfirmation(const std::string& orderId, Confirmation c) {
    auto it = m_paid.find(orderId);
    if (it != m_paid.end()) it->second = c;
}

}  // namespace qy
