#pragma once
// One coach-ticket order: its details, payment through the payment client within 20
// minutes of ordering, and the payment's confirmation to the ticket service, with a re-send
// (at most once a minute) when the confirmation fails. What became of the payment is the
// run's OrderPayments' to keep: the page shows it and follows its changes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/TicketWebServiceAsk.h"
#include "pay/OrderPayments.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "ui/BackAbleViewController.h"

namespace qy {

class BookOrderViewController : public BackAbleViewController,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate,
                                public OrderPaymentView {
    QY_CLASS(BookOrderViewController, BackAbleViewController)
public:
    static constexpr int kLabelCount = 10;
    // The order detail keys the ten labels show, in order.
    static const std::array<const char*, kLabelCount>& detailKeys();

    BookOrderViewController() = default;
    explicit BookOrderViewController(std::string orderId) : BookOrderViewController() { m_orderId = std::move(orderId); }

    void viewDidLoad() override;

    void bookOrder(const std::shared_ptr<platform::View>& sender);
    void againget(const std::shared_ptr<platform::View>& sender);
    void payed();

    void orderPaymentChanged() override;
    bool showsOrder() const override;
    void tellOrder(OrderPayments::News news) override;
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    // "%.2f" of a positive decimal text; none for anything else (a non-number, zero, a sign).
    static std::optional<std::string> amountText(const std::string& money);

    // Paid and confirmed by the ticket service.
    bool hasPayed() const;
    const std::string& orderId() const { return m_orderId; }
    const platform::Value& ticketDetailInfo() const { return m_ticketDetailInfo; }
    int64_t sendtime() const { return m_sendtime; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }
    const std::shared_ptr<platform::Button>& button2() const { return m_button2; }
    std::shared_ptr<platform::Label> label(int i) const { return i >= 1 && i <= kLabelCount ? m_labels[size_t(i - 1)] : nullptr; }

private:
    // The detail as the ticket service gave it, with what this run did to the order.
    void showOrder();

    std::shared_ptr<platform::View> m_cnView;
    std::shared_ptr<platform::Button> m_button2;
    std::array<std::shared_ptr<platform::Label>, kLabelCount> m_labels;
    std::shared_ptr<platform::Button> m_button;
    std::string m_orderId;
    platform::Value m_ticketDetailInfo;
    std::shared_ptr<TicketWebServiceAsk> m_getTicketDetail;
    // Whole seconds since 1970 of the last re-send; -1 before the first.
    int64_t m_sendtime = -1;
    // The busy indicator while the order's confirmation is out.
    std::shared_ptr<void> m_confirmingHold;
};

}  // namespace qy
