/*
 * Fills one table row from a departure record. setTicketInfo keeps the record and writes its
 * fields to the labels, passing the time through timeText first.
 */
#include "tickets/DestTicketCell.h"

#include "platform/core/Utf8.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "tickets/TicketText.h"

namespace qy {

using platform::Value;
using platform::textOf;

std::string DestTicketCell::timeText(const std::string& hhmm) {
    // Length and cuts count characters, not bytes, so a multi-byte text is not split inside a
    // character.
    if (platform::utf8::length(hhmm) < 3) return hhmm;
    return platform::utf8::characters(hhmm, 0, 2) + ":" + platform::utf8::characters(hhmm, 2);
}

// Each call rewrites all five labels, so a reused cell keeps no text from its previous row.
void DestTicketCell::setTicketInfo(const Value& record) {
    m_ticketInfo = record;
    tickets::setText(m_label1, textOf(record["DST_NAME"]));
    tickets::setText(m_label2, timeText(textOf(record["FIELDS2"])));
    tickets::setText(m_label3, textOf(record["FIELDS7"]));
    tickets::setText(m_label4, textOf(record["FIELDS13"]));
    tickets::setText(m_label5, textOf(record["FIELDS9"]));
}

QY_BINDINGS(DestTicketCell) {
    return Table()
        .outlet("label1", &Self::m_label1)
        .outlet("label2", &Self::m_label2)
        .outlet("label3", &Self::m_label3)
        .outlet("label4", &Self::m_label4)
        .outlet("label5", &Self::m_label5)
        .outlet("label6", &Self::m_label6)
        .outlet("bImageView", &Self::m_bImageView);
}

QY_REGISTER_VIEW(DestTicketCell)

}  // namespace qy
