#include "ui/PageRequests.h"

#include <unordered_map>

#include "net/DataCacheManager.h"
#include "net/HttpService.h"
#include "net/ServiceActions.h"
#include "platform/core/Log.h"
#include "platform/view/ViewController.h"
#include "ui/LoadingView.h"
#include "ui/ToastView.h"

namespace qy {

using platform::Value;
using platform::ViewController;

struct PageRequests::State {
    std::weak_ptr<ViewController> page;
    bool wasOnStack = false;
    int busy = 0;
    int commits = 0;
    int kept = 0;  // commits out that keep the page alive
    // The receivers of the requests out: owned here, so they go with the page, while the
    // bridge and the cache only point at them.
    std::unordered_map<const void*, std::shared_ptr<HttpServiceDelegate>> out;

    bool gone() {
        auto p = page.lock();
        if (!p) return true;
        const bool onStack = p->navigationController() != nullptr;
        if (onStack) wasOnStack = true;
        return wasOnStack && !onStack;
    }
};

namespace {

// The page whose indicator is up, if any.
std::weak_ptr<PageRequests::State>& busyOwner() {
    static std::weak_ptr<PageRequests::State> owner;
    return owner;
}

bool ownsBusy(const std::shared_ptr<PageRequests::State>& state) {
    auto owner = busyOwner().lock();
    return owner && owner == state;
}

void showBusy(const std::shared_ptr<PageRequests::State>& state) {
    ++state->busy;
    LoadingView::showImage(nullptr, PageRequests::kBusyText, false);
    busyOwner() = state;
}

void endBusy(const std::shared_ptr<PageRequests::State>& state) {
    if (state->busy > 0) --state->busy;
    if (state->busy == 0 && ownsBusy(state)) {
        LoadingView::hideWithAnimated(true);
        busyOwner().reset();
    }
}

// The receivers of commits (and of requests with an effect beyond their page): held here
// until their outcome, so it reaches the page after the page has gone too. Never torn down,
// so a commit still out when the program ends takes no page down with it at exit.
std::unordered_map<const void*, std::shared_ptr<HttpServiceDelegate>>& outliving() {
    static auto* held = new std::unordered_map<const void*, std::shared_ptr<HttpServiceDelegate>>();
    return *held;
}

// Whether a request to the address is a commit: what the service table declares, or an
// address it does not name (sent the cautious way too).
bool isCommit(const std::string& address) {
    if (address.empty()) return false;
    const ServiceAction* action = ServiceActions::of(address);
    return !action || action->commit();
}

// Takes a receiver out of that hold; the caller keeps it alive through its outcome.
std::shared_ptr<HttpServiceDelegate> releaseOutliving(const void* receiver) {
    auto it = outliving().find(receiver);
    if (it == outliving().end()) return nullptr;
    auto kept = std::move(it->second);
    outliving().erase(it);
    return kept;
}

// One request's receiver: what the bridge or the cache answers.
class Receiver : public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    // A commit's receiver keeps its page until the outcome.
    Receiver(std::weak_ptr<PageRequests::State> state, PageAsk how, std::shared_ptr<ViewController> keep)
        : m_state(std::move(state)), m_how(std::move(how)), m_keep(std::move(keep)) {}

    void requestJsonFinished(const Value& json, const std::string& address) override {
        auto kept = releaseOutliving(this);
        if (m_how.onReplyEvenIfGone && !m_done) m_how.onReplyEvenIfGone(json);
        finish([&](ViewController& page) {
            if (m_how.onReply) m_how.onReply(json, address);
            else if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(&page)) d->requestJsonFinished(json, address);
        });
    }

    void requestError(const ServiceError& error, const std::string& address) override {
        platform::Log::debug("requests", address + ": " + error.description());
        auto kept = releaseOutliving(this);
        finish([&](ViewController& page) {
            if (!m_how.failureText.empty()) ToastView::me()->show(m_how.failureText, m_how.failureSeconds);
            if (m_how.onFailure) {
                m_how.onFailure(error, address);
            } else if (auto* e = dynamic_cast<HttpServiceErrorDelegate*>(&page)) {
                e->requestError(error, address);
            } else if (error.kind == ServiceError::Kind::NotJson && !m_how.onReply) {
                // A page without an error callback gets a reply that is not JSON as none.
                if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(&page)) d->requestJsonFinished(Value(), address);
            } else if (error.kind == ServiceError::Kind::NotJson) {
                m_how.onReply(Value(), address);
            }
        });
    }

private:
    template <class Deliver>
    void finish(Deliver deliver) {
        auto state = m_state.lock();
        if (!state || m_done) {
            m_done = true;
            return;
        }
        m_done = true;
        // Keep this receiver (and the page) alive through the delivery.
        auto it = state->out.find(this);
        std::shared_ptr<HttpServiceDelegate> self;
        if (it != state->out.end()) {
            self = std::move(it->second);
            state->out.erase(it);
        }
        if (m_how.once && state->commits > 0) --state->commits;
        // A commit's outcome is the person's whatever became of the page; anything else is
        // only for a page still on its stack.
        if (m_keep || !state->gone()) {
            if (auto page = state->page.lock()) deliver(*page);
        }
        if (m_how.busy) endBusy(state);
        if (m_keep) {
            --state->kept;
            auto last = std::move(m_keep);  // a page that has gone goes with this
        }
    }

    std::weak_ptr<PageRequests::State> m_state;
    PageAsk m_how;
    std::shared_ptr<ViewController> m_keep;
    bool m_done = false;
};

// A busy hold of a page: counted until let go.
struct BusyHold {
    std::weak_ptr<PageRequests::State> state;
    ~BusyHold() {
        if (auto s = state.lock()) endBusy(s);
    }
};

}  // namespace

PageRequests::PageRequests(ViewController& page) : m_page(page), m_state(std::make_shared<State>()) {}

PageRequests::~PageRequests() {
    // A page that goes while its indicator is up takes it away.
    if (ownsBusy(m_state)) {
        LoadingView::hideWithAnimated(true);
        busyOwner().reset();
    }
}

bool PageRequests::start(const std::string& address, PageAsk how,
                         const std::function<void(const std::shared_ptr<HttpServiceDelegate>&)>& go) {
    if (how.once && m_state->commits > 0) return false;
    if (m_state->page.expired()) m_state->page = m_page.weak_from_this();
    m_state->gone();  // notes the stack the page is on
    if (how.once) ++m_state->commits;
    if (how.busy) showBusy(m_state);
    std::shared_ptr<ViewController> keep = isCommit(address) ? m_state->page.lock() : nullptr;
    if (keep) ++m_state->kept;
    const bool outlives = keep || how.onReplyEvenIfGone;
    auto receiver = std::make_shared<Receiver>(m_state, std::move(how), std::move(keep));
    m_state->out[receiver.get()] = receiver;
    if (outlives) outliving()[receiver.get()] = receiver;
    // An answer from memory arrives inside go(), and the receiver is done by its return.
    go(receiver);
    return true;
}

bool PageRequests::send(const std::shared_ptr<WebServiceAsk>& ask, const Value& form, PageAsk how) {
    if (!ask) return false;
    const bool commit = how.once;
    return start(ask->requestUrl(), std::move(how), [&](const std::shared_ptr<HttpServiceDelegate>& to) {
        if (commit) ask->asynCommit(form, to);
        else ask->asynAsk(form, false, false, to);
    });
}

bool PageRequests::sendCached(const std::shared_ptr<WebServiceAsk>& ask, const Value& form, PageAsk how) {
    if (!ask) return false;
    // Only queries are cached: nothing to keep the page for.
    return start({}, std::move(how), [&](const std::shared_ptr<HttpServiceDelegate>& to) { ask->asynAsk(form, true, true, to); });
}

bool PageRequests::sendCached(const std::shared_ptr<DataAskKey>& key, PageAsk how) {
    if (!key) return false;
    return start({}, std::move(how), [&](const std::shared_ptr<HttpServiceDelegate>& to) {
        DataCacheManager::getInstance().askParamCache(key, true, to);
    });
}

bool PageRequests::post(const std::string& url, const Value& form, PageAsk how) {
    const bool commit = how.once;
    return start(url, std::move(how), [&](const std::shared_ptr<HttpServiceDelegate>& to) {
        if (commit) HttpService().asyncCommitService(url, form, to);
        else HttpService().asyncPostService(url, form, to);
    });
}

std::shared_ptr<void> PageRequests::busyHold() {
    if (m_state->page.expired()) m_state->page = m_page.weak_from_this();
    showBusy(m_state);
    auto hold = std::make_shared<BusyHold>();
    hold->state = m_state;
    return hold;
}

void PageRequests::pageAppears() {
    if (m_state->page.expired()) m_state->page = m_page.weak_from_this();
    m_state->gone();
    // Back on screen with requests still out: the indicator it took away as it left returns.
    if (m_state->busy > 0 && !ownsBusy(m_state)) {
        LoadingView::showImage(nullptr, kBusyText, false);
        busyOwner() = m_state;
    }
}

void PageRequests::pageDisappears() {
    if (!ownsBusy(m_state)) {
        hideStrayBusy();
        return;
    }
    LoadingView::hideWithAnimated(true);
    busyOwner().reset();
}

void PageRequests::hideStrayBusy() {
    auto owner = busyOwner().lock();
    if (owner && owner->busy > 0 && !owner->gone()) return;
    LoadingView::hideWithAnimated(true);
    busyOwner().reset();
}

bool PageRequests::pageGone() const {
    if (m_state->page.expired()) m_state->page = m_page.weak_from_this();
    return m_state->gone();
}

int PageRequests::busyCount() const { return m_state->busy; }

int PageRequests::keptForCommits() const { return m_state->kept; }

bool PageRequests::committing() const { return m_state->commits > 0; }

}  // namespace qy
