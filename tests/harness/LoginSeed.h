#pragma once
// A login as the app would have left it, set through the login state's own operations (the
// values have no other writer): for tests whose subject is what comes after the login.

#include "account/LoginState.h"
#include "platform/core/Value.h"

namespace qy {

// By value: the arguments may be the very values the login replaces.
inline void seedSchoolLogin(platform::Value record, platform::Value studentId, platform::Value serviceUrl) {
    const LoginTurn turn = startLogin(LoginKind::School);
    applySchoolLogin(record, studentId, serviceUrl, turn);
}

inline void seedTicketLogin(platform::Value record) {
    const LoginTurn turn = startLogin(LoginKind::Ticket);
    applyTicketLogin(record, turn);
}

// The common account logged in, with neither a ticket nor a school login in its reply.
inline void seedAppLogin() {
    applyCommonLogin(platform::Value::dictionary({{"success", "1"}}), startLogin(LoginKind::Common));
}

}  // namespace qy
