#pragma once
// A page of one order, recording what it hears from the run's OrderPayments: each change of
// the order's stage and each piece of news told on it.

#include <memory>
#include <string>
#include <vector>

#include "pay/OrderPayments.h"

namespace paytest {

inline const char* stageName(qy::OrderPayments::Stage s) {
    using S = qy::OrderPayments::Stage;
    switch (s) {
    case S::Open: return "Open";
    case S::PaymentOut: return "PaymentOut";
    case S::Confirming: return "Confirming";
    case S::Confirmed: return "Confirmed";
    case S::ConfirmationFailed: return "ConfirmationFailed";
    }
    return "?";
}

inline const char* newsName(qy::OrderPayments::News n) {
    using N = qy::OrderPayments::News;
    switch (n) {
    case N::PaymentFailed: return "told PaymentFailed";
    case N::Confirmed: return "told Confirmed";
    case N::ConfirmationFailed: return "told ConfirmationFailed";
    }
    return "?";
}

class RecordingPage : public qy::OrderPaymentView {
public:
    RecordingPage(qy::OrderPayments& orders, std::string orderId) : m_orders(orders), m_orderId(std::move(orderId)) {}
    void orderPaymentChanged() override { heard.push_back(stageName(m_orders.stage(m_orderId))); }
    bool showsOrder() const override { return shown; }
    void tellOrder(qy::OrderPayments::News news) override { heard.push_back(newsName(news)); }

    bool shown = true;
    std::vector<std::string> heard;

private:
    qy::OrderPayments& m_orders;
    std::string m_orderId;
};

}  // namespace paytest
