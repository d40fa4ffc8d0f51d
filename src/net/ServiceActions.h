#pragma once
// Every module action the app sends, declared once: whether it only reads (a query, which the
// transport may send again on a kept connection that closed, and which the reply cache may
// keep) or changes something on the server or carries a password (a commit: sent once on a
// connection of its own, never again by the transport; a connection lost under it is a
// failure). A query the pages ask through the reply cache also says what its reply's result
// must hold for the pages to use it; the cache keeps only such a reply.
//
// Every post decides by this table (HttpService), so a commit cannot go out as a query
// whatever path sent it. An address the table does not name is a fault of the app: it is
// reported (a test fails on it) and sent the cautious way, as a commit, never kept.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace qy {

struct ServiceAction {
    enum class Kind { Query, CachedQuery, Commit };
    // "module/action", or the page's name for one right under the root ("check_update.jsp").
    std::string route;
    Kind kind = Kind::Query;
    // Cached queries: whether a reply's result holds what the pages read from it.
    std::function<bool(const platform::Value& result)> holds{};

    bool commit() const { return kind == Kind::Commit; }
    bool cached() const { return kind == Kind::CachedQuery; }
};

class ServiceActions {
public:
    static const std::vector<ServiceAction>& all();

    // The declaration of the action an address names (its last two path segments, or its
    // last one for a page right under the root), or null.
    static const ServiceAction* of(std::string_view address);

    // Whether a post to the address goes out once: a declared commit, or an address nobody
    // declared (reported first).
    static bool sendsOnce(const std::string& address);
    // Whether the reply cache may answer the address: a declared cached query. Anything else
    // is reported and then asked without being kept.
    static bool mayCache(const std::string& address);

    // What the reply cache does with a reply to the address.
    enum class Verdict {
        Keep,       // the result holds what the pages read: stored and delivered
        Deliver,    // the service's envelope without a result (a refusal in its own words),
                    // or an action that is not kept: delivered, not stored
        Unreadable  // no envelope, or a result of the wrong shape: told as a failure
    };
    static Verdict judge(const std::string& address, const platform::Value& reply);

    // Called with the address and what it was sent for ("post", "cached ask") when an address
    // is not declared as that use needs; the default logs it. Tests make it a failure.
    using UndeclaredHandler = std::function<void(const std::string& address, const std::string& use)>;
    static UndeclaredHandler setUndeclaredHandler(UndeclaredHandler handler);
};

}  // namespace qy
