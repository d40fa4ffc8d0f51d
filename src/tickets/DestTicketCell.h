#pragma once
// One departure with seats left: destination, time, price, bus type and seats.

#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class DestTicketCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(DestTicketCell, platform::InterfaceOwner)
public:
    DestTicketCell() = default;

    void setTicketInfo(const platform::Value& record);
    const platform::Value& ticketInfo() const { return m_ticketInfo; }
    // "0830" reads "08:30"; a text shorter than three characters is shown as it is.
    static std::string timeText(const std::string& hhmm);

private:
    std::shared_ptr<platform::Label> m_label1, m_label2, m_label3, m_label4, m_label5, m_label6;
    platform::Value m_ticketInfo;
    std::shared_ptr<platform::ImageView> m_bImageView;
};

}  // namespace qy
