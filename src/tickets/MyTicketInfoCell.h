#pragma once
// One row of my tickets: departure, destination, price, count, order time and state.

#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class MyTicketInfoCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(MyTicketInfoCell, platform::InterfaceOwner)
public:
    MyTicketInfoCell() = default;

    void setTicketInfo(const platform::Value& order);
    const platform::Value& ticketInfo() const { return m_ticketInfo; }
    // "yyyy-MM-dd HH:mm" from "startDate" (yyyyMMdd) and "startTime".
    static std::string departureText(const platform::Value& order);

private:
    std::shared_ptr<platform::Label> m_label3, m_label4, m_label5, m_label6, m_label8, m_label9;
    platform::Value m_ticketInfo;
};

}  // namespace qy
