#pragma once
// How a page talks to the services: every request a page sends goes through its own
// PageRequests (the page bases own one each). It
// - shows the busy indicator "通讯中，请稍候..." for the page and counts the page's requests
//   out; an outcome hides the indicator only when it is this page's and the page has nothing
//   more out, so one page's reply never takes away another page's indicator;
// - delivers the outcome of a commit (an action the service table declares as one, or one it
//   does not name) to the page that sent it whatever became of the page: the page is kept
//   until that outcome, and its handler tells the person (a toast or an alert goes over
//   whatever page is in front) and asks pageGone() before it changes the page itself;
// - delivers nothing else to a page that has gone: freed, or taken off its navigation stack
//   (a page covered by another one is still on the stack and still hears its replies); the
//   bridge and the reply cache hold only the request's receiver, which the page owns;
// - sends a commit once: a send marked `once` while another commit of the page is out is
//   ignored (the indicator does not block taps), and a direct one goes out at most once on
//   the wire, a connection lost under it told as a failure;
// - shows the page's failure text, when the send gives one, for a transfer that failed or a
//   reply that is not JSON.
// The reply and failure handlers default to the page's own requestJsonFinished and
// requestError, so a page tells its replies apart by address as before.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/DataAskKey.h"
#include "net/HttpServiceDelegate.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Value.h"

namespace platform {
class ViewController;
}

namespace qy {

using ReplyHandler = std::function<void(const platform::Value& json, const std::string& address)>;
using FailureHandler = std::function<void(const ServiceError& error, const std::string& address)>;

// How one request of a page goes out. Default: busy indicator on, not sent once, no
// failure text, the page's own callbacks. Handlers of a query run only while the page is
// alive and on its stack; those of a commit run whatever became of it (it is kept alive
// until then). Either may capture the page.
struct PageAsk {
    bool busy = true;
    bool once = false;
    std::string failureText{};
    double failureSeconds = 3.0;
    ReplyHandler onReply{};
    FailureHandler onFailure{};
    // What a reply changes outside the page with what was known at the send (a login's
    // turn): run for the reply before onReply whatever became of the page. It must not
    // touch the page.
    std::function<void(const platform::Value& json)> onReplyEvenIfGone{};
};

class PageRequests {
public:
    // The page owns this object; it is the page's member.
    explicit PageRequests(platform::ViewController& page);
    ~PageRequests();
    PageRequests(const PageRequests&) = delete;
    PageRequests& operator=(const PageRequests&) = delete;

    // The busy indicator's one text.
    static constexpr const char* kBusyText = "通讯中，请稍候...";

    // Each returns false when a commit (`once`) is already out and nothing was sent.
    // A direct post of the request object.
    bool send(const std::shared_ptr<WebServiceAsk>& ask, const platform::Value& form, PageAsk how = {});
    // Through the reply cache: answered from memory inside this call when it can be.
    bool sendCached(const std::shared_ptr<WebServiceAsk>& ask, const platform::Value& form, PageAsk how = {});
    bool sendCached(const std::shared_ptr<DataAskKey>& key, PageAsk how = {});
    // A direct form post to an address of the page's own making.
    bool post(const std::string& url, const platform::Value& form, PageAsk how = {});

    // The page's indicator for a wait that is not one of its requests (a login service
    // working for it): shown now, and counted until the hold is let go.
    std::shared_ptr<void> busyHold();

    // Called by the page bases: the page is on screen (and so on its stack), or leaving it;
    // a page that leaves takes its own indicator with it, and brings it back when it returns
    // with requests still out.
    void pageAppears();
    void pageDisappears();
    // Called when a page loads or leaves: an indicator no page is waiting under any more is
    // taken away.
    static void hideStrayBusy();

    // Freed, or off the navigation stack it was on: what a commit's handler asks before it
    // changes the page itself (fills a field, goes back, reloads its own list).
    bool pageGone() const;
    // Commits out that keep the page alive until their outcome.
    int keptForCommits() const;
    int busyCount() const;
    bool committing() const;

    struct State;

private:
    bool start(const std::string& address, PageAsk how, const std::function<void(const std::shared_ptr<HttpServiceDelegate>&)>& go);

    platform::ViewController& m_page;
    std::shared_ptr<State> m_state;
};

}  // namespace qy
