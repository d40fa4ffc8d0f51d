#pragma once
// Which request a reply answers. A reply's address is the request URL; its last two path
// segments are the module and the action ("…/KovaltWebService//jx/getTimes"). Pages ask
// isReplyTo(address, "jx", "getTime") instead of searching the address for a word, which
// would also match "getTimes" or "wszf/login".

#include <string>
#include <string_view>

namespace qy {

// The last two non-empty path segments of an address (query and fragment ignored; runs of
// slashes count as one). Either is empty when the path has fewer segments.
struct ReplyRoute {
    std::string module;
    std::string action;
};
ReplyRoute replyRouteOf(std::string_view address);

// True when the address's module and action are exactly these.
bool isReplyTo(std::string_view address, std::string_view module, std::string_view action);
// For the few addresses right under the root ("check_update.jsp"): the last segment only.
bool isReplyToPage(std::string_view address, std::string_view page);

}  // namespace qy
