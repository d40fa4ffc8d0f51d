/*
 * Turns one order from the ticket service's reply into the texts of a table row. The page's table
 * hands setTicketInfo reused cells as well as new ones, so all six labels are written on each call
 * and no text of an earlier order stays behind.
 */
#include "tickets/MyTicketInfoCell.h"

#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "tickets/TicketText.h"

namespace qy {

using platform::Value;
using platform::textOf;

// "20240305" and "08:30" give "2024-03-05 08:30". The joining space is there even when one of the
// texts is empty.
std::string MyTicketInfoCell::departureText(const Value& order) {
    // A date of another length than eight characters is shown as it came.
    return tickets::dashedDate(textOf(order["startDate"])) + " " + textOf(order["startTime"]);
}

void MyTicketInfoCell::setTicketInfo(const Value& order) {
    m_ticketInfo = order;
    tickets::setText(m_label3, departureText(order));
    tickets::setText(m_label4, textOf(order["destination"]));
    tickets::setText(m_label5, textOf(order["price"]));
    tickets::setText(m_label6, textOf(order["qpCnt"]));
    tickets::setText(m_label8, textOf(order["submitTime"]));
    tickets::setText(m_label9, textOf(order["status"]));
}

QY_BINDINGS(MyTicketInfoCell) {
    return Table()
        .outlet("label3", &Self::m_label3)
        .outlet("label4", &Self::m_label4)
        .outlet("label5", &Self::m_label5)
        .outlet("label6", &Self::m_label6)
        .outlet("label8", &Self::m_label8)
        .outlet("label9", &Self::m_label9);
}

QY_REGISTER_VIEW(MyTicketInfoCell)

}  // namespace qy
