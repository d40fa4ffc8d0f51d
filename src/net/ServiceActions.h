#pragma once
// Every module action the app sends, declared once: whether it only reads (a query, which the
// transport may send again on a kept connection that closed, and which the reply cache may
// keep) or changes something on the server or carries a password (a commit: sent once on a
// connection of its own, never again by the transport; a connection lost under it is a
// failure). A query the pages ask through the reply cache also names what its pages read from
// the reply's result, each field with the type the page reads it as; the cache keeps only a
// reply that holds all of it.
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

// One member of a reply's result, or of a record inside it, as the pages read it.
struct ReplyField {
    enum class Reads {
        Text,            // shown or sent as a text: a text, or a number in its written form
        Word,            // compared as a text: a text that is not empty
        Number,          // read as a number: a number, or a text that starts with one
        Records,         // a list of records, each holding `fields`
        RecordOrRecords  // one record holding `fields`, or a list of such records (the first is read)
    };
    std::string name;
    Reads reads = Reads::Text;
    std::vector<ReplyField> fields{};
    // Read only where present (a missing or null one is left out); present, it is read as declared.
    bool optional = false;

    bool heldBy(const platform::Value& record) const;
};

// What the pages that read a cached query's reply read from its result.
struct ReplyShape {
    // The result is itself a list of records holding `fields`; otherwise one record holding them.
    bool list = false;
    std::vector<ReplyField> fields{};
    // The pages draw from the result and have nothing to say of an envelope without one (a
    // line page without its stations): that envelope is unreadable. Otherwise the pages tell it
    // themselves (a search answers that nothing was found).
    bool resultNeeded = false;

    bool holds(const platform::Value& result) const;
};

struct ServiceAction {
    enum class Kind { Query, CachedQuery, Commit };
    // "module/action", or the page's name for one right under the root ("check_update.jsp").
    std::string route;
    Kind kind = Kind::Query;
    // Cached queries: what their pages read from a reply's result.
    ReplyShape reply{};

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
        Deliver,    // the service's envelope without a result (a refusal in its own words)
                    // where the pages tell it, or an action that is not kept: delivered, not stored
        Unreadable  // no envelope, a result without what the pages read (or none where they
                    // need one): told as a failure
    };
    static Verdict judge(const std::string& address, const platform::Value& reply);

    // Called with the address and what it was sent for ("post", "cached ask") when an address
    // is not declared as that use needs; the default logs it. Tests make it a failure.
    using UndeclaredHandler = std::function<void(const std::string& address, const std::string& use)>;
    static UndeclaredHandler setUndeclaredHandler(UndeclaredHandler handler);
};

}  // namespace qy
