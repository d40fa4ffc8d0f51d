/*
 * Reads the stored ticket login state and reshapes dates for the ticket pages.
 */
#include "tickets/TicketText.h"

#include "account/LoginState.h"
#include "platform/core/Utf8.h"
#include "platform/core/ValueText.h"

namespace qy::tickets {

using platform::Value;

bool isTicketLoggedIn() {
    const Value info = ticketLoginInfo();
    // A state that is not a dictionary counts as logged out.
    return info.isDict() && info["success"] == Value("1");
}

std::string ticketUser() { return textOf(ticketUserId()); }

std::string dashedDate(const std::string& d) {
    // Only the length is tested: "20240305" becomes "2024-03-05", and "abcdefgh" would become
    // "abcd-ef-gh".
    if (platform::utf8::length(d) != 8) return d;
    return platform::utf8::characters(d, 0, 4) + "-" + platform::utf8::characters(d, 4, 2) + "-" + platform::utf8::characters(d, 6, 2);
}

}  // namespace qy::tickets
