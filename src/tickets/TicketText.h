#pragma once
// Small readers shared by the coach-ticket pages: the ticket login test, reply members as
// text, and cutting texts by characters (never inside a UTF-8 character).

#include <cstddef>
#include <string>

#include "platform/core/Value.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"

namespace qy::tickets {

// Logged in to the ticket service: ticketLoginInfo holds "success" as the text "1".
bool isTicketLoggedIn();
// The ticket user id as a form carries it ("" when there is none).
std::string ticketUser();

// "yyyyMMdd" as "yyyy-MM-dd"; a text of another length is shown as it is.
std::string dashedDate(const std::string& yyyymmdd);

// Sets a label's text when the label is there.
inline void setText(const std::shared_ptr<platform::Label>& label, const std::string& text) {
    if (label) label->setText(text);
}

// A reused cell of the identifier, else a new one from the interface file of that name.
template <class Cell>
std::shared_ptr<Cell> reusableCell(const std::shared_ptr<platform::TableView>& table, const std::string& id) {
    auto cell = std::dynamic_pointer_cast<Cell>(table ? table->dequeueReusableCell(id) : nullptr);
    if (!cell) cell = std::dynamic_pointer_cast<Cell>(platform::InterfaceFile::firstTopLevelObject(id).view);
    if (cell) cell->setReuseIdentifier(id);
    return cell;
}

}  // namespace qy::tickets
