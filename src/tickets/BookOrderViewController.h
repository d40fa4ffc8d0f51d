#pragma once
// One coach-ticket order: its details, payment through the payment client within 20
// minutes of ordering, and the payment's confirmation to the ticket service, with a re-send
// (at most once a minute) when the confirmation fails.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/TicketWebServiceAsk.h"
#include "pay/AlipayDelegate.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "ui/BackAbleViewController.h"

namespace qy {

class BookOrderViewController : public BackAbleViewController,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate,
                                public AlipayDelegate,
                                public AlipayPaySuccess,
                                public AlipayPayError {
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

    bool waitsForPayment() const override;
    // A paid result of this page's own order (it names the order).
    void paySuccess(const std::shared_ptr<AlixPayResult>& result) override;
    void payError(const std::shared_ptr<AlixPayResult>& result) override;
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    // "%.2f" of a positive decimal text; none for anything else (a non-number, zero, a sign).
    static std::optional<std::string> amountText(const std::string& money);

    bool hasPayed() const { return m_hasPayed; }
    // A payment handed to the payment client has not come back yet.
    bool paymentOut() const { return m_paymentOut; }
    const std::string& orderId() const { return m_orderId; }
    const platform::Value& ticketDetailInfo() const { return m_ticketDetailInfo; }
    int64_t sendtime() const { return m_sendtime; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }
    const std::shared_ptr<platform::Button>& button2() const { return m_button2; }
    std::shared_ptr<platform::Label> label(int i) const { return i >= 1 && i <= kLabelCount ? m_labels[size_t(i - 1)] : nullptr; }

private:
    void noteConfirmation(bool confirmed);
    void showDetail(const platform::Value& result);
    void confirmationFailed();

    bool m_hasPayed = false;
    std::shared_ptr<platform::View> m_cnView;
    std::shared_ptr<platform::Button> m_button2;
    std::array<std::shared_ptr<platform::Label>, kLabelCount> m_labels;
    std::shared_ptr<platform::Button> m_button;
    std::string m_orderId;
    platform::Value m_ticketDetailInfo;
    std::shared_ptr<TicketWebServiceAsk> m_getTicketDetail;
    std::shared_ptr<TicketWebServiceAsk> m_paySuccessAsk;
    // Whole seconds since 1970 of the last re-send; -1 before the first.
    int64_t m_sendtime = -1;
    // From the hand-off to the payment client until its result.
    bool m_paymentOut = false;
};

}  // namespace qy
