#pragma once
// The booking form for one departure: ticket count and phone number, sent as "preTicket";
// the new order opens its payment page, or, when the form was left meanwhile, is told in an
// alert. One booking at a time: taps while one is on its way are ignored.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"

namespace qy {

class ComTicktViewController : public BaseViewController,
                               public HttpServiceJsonDelegate,
                               public HttpServiceErrorDelegate,
                               public KeyBoardCalcContentOffset,
                               public KeyBoardDidClickDoneButton {
    QY_CLASS(ComTicktViewController, BaseViewController)
public:
    ComTicktViewController() = default;
    explicit ComTicktViewController(platform::Value tickInfo) : ComTicktViewController() { m_tickInfo = std::move(tickInfo); }

    void viewDidLoad() override;
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);
    void commit(const std::shared_ptr<platform::View>& sender);
    void calcContentOffset(int offset) override;
    void didClickDoneButton() override;

    // The 13 fields of "preTicket", or none without a departure.
    platform::Value decodeTicketInfo(const std::string& seats, const std::string& phone) const;
    // "yyyy-MM-dd  HH:mm" of the departure; texts of other lengths as they came.
    static std::string departureText(const platform::Value& record);
    // The order a booking reply made, or "".
    static std::string bookedOrder(const platform::Value& json);

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    bool isBooking() const { return requests().committing(); }
    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<platform::TextField>& phone() const { return m_phone; }

private:
    std::shared_ptr<platform::View> m_cnView;
    std::shared_ptr<platform::TextField> m_textField;
    std::shared_ptr<platform::TextField> m_phone;
    platform::Value m_tickInfo;
    std::shared_ptr<platform::Label> m_label1, m_label2, m_label3, m_label4, m_label5;
};

}  // namespace qy
