/*
 * Cuts the path of an address at its slashes and keeps the last two segments, which the two tests
 * compare exactly.
 */
#include "net/ReplyRoute.h"
#include "platform/net/Url.h"

#include <vector>

namespace qy {

ReplyRoute replyRouteOf(std::string_view address) {
    // the path alone, so a host is never taken for a module
    const std::string path = platform::splitUrl(address).path;
    address = path;
    std::string_view last, beforeLast;
    size_t pos = 0;
    while (pos < address.size()) {
        size_t end = address.find('/', pos);
        if (end == std::string_view::npos) end = address.size();
        // Skips empty segments: "/a//jx/getTimes" yields a, jx and getTimes, ending with module
        // "jx" and action "getTimes".
        if (end > pos) {
            beforeLast = last;
            last = address.substr(pos, end - pos);
        }
        pos = end + 1;
    }
    return ReplyRoute{std::string(beforeLast), std::string(last)};
}

bool isReplyTo(std::string_view address, std::string_view module, std::string_view action) {
    // An address without segments has an empty action, which an empty argument would otherwise
    // match.
    if (action.empty()) return false;
    ReplyRoute r = replyRouteOf(address);
    return r.module == module && r.action == action;
}

bool isReplyToPage(std::string_view address, std::string_view page) {
    return !page.empty() && replyRouteOf(address).action == page;
}

}  // namespace qy
