/*
 * Fills the two kinds of rental row from a record: the setter keeps the whole record for later
 * reading and copies its text, and for a vehicle its picture address, into the bound views,
 * skipping a view that is not bound.
 */
#include "travel/RentCells.h"
#include "platform/core/ValueText.h"
#include "travel/TravelPageHelpers.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;
using platform::textOf;

QY_BINDINGS(CxListCell) {
    return Table().outlet("mkqImageView", &Self::m_mkqImageView).outlet("titleLabel", &Self::m_titleLabel);
}

void CxListCell::setCxInfo(const Value& info) {
    m_cxInfo = info;
    if (m_mkqImageView) {
        // a reused row must not show the previous vehicle while the new picture loads
        m_mkqImageView->setImage(nullptr);
        m_mkqImageView->setImageURL(textOf(info["pic"]));
    }
    if (m_titleLabel) m_titleLabel->setText(textOf(info["title"]));
}

QY_BINDINGS(ProCell) { return Table().outlet("label1", &Self::m_label1).outlet("label2", &Self::m_label2); }

void ProCell::setZcInfo(const Value& info) {
    // Both labels are overwritten on each call, so a reused row keeps no text of its former item.
    m_zcInfo = info;
    if (m_label1) m_label1->setText(textOf(info["classname"]));
    if (m_label2) m_label2->setText(textOf(info["description"]));
}

QY_REGISTER_VIEW(CxListCell)
QY_REGISTER_VIEW(ProCell)

}  // namespace qy
