#pragma once
// A web view. Loading an address asks the delegate's should-start (with the navigation
// type), tells did-start, fetches the page with the HTTP client (GET) off the main loop and
// then tells did-finish, or did-fail for a transport failure or an address it cannot fetch.
// A load replaced by a newer one before its page arrived is dropped quietly. The page is not run: the view keeps its address, <title>, visible text and links
// for the screen dump (the lines of text and the links, "link: TEXT → ADDRESS", that are in the
// view as it is scrolled) and the driver. A page's text is read and laid out once, line by line
// (a large page on a worker, while the view still says it is loading), and only the lines in
// view are drawn and listed, so a page costs in proportion to its size. JavaScript asked of the page is recorded, and a hook
// (a test's or the stand-in's page logic) may answer it. There is no script engine; the one
// call pages here listen for, the app's message to a web app (AppMsg.msgArrived('kind',
// 'text') with two string literals), is handed to the page when the page declares an
// AppMsg receiver, and the screen dump shows what the page received.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

class WebView;
class ScrollView;
struct HttpError;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
};
class WebViewShouldStartLoad : public virtual WebViewDelegate {
public:
    virtual bool webViewShouldStartLoadWithRequest(WebView& web, const std::string& url, WebViewNavigationType type) = 0;
};
class WebViewDidStartLoad : public virtual WebViewDelegate {
public:
    virtual void webViewDidStartLoad(WebView& web) = 0;
};
class WebViewDidFinishLoad : public virtual WebViewDelegate {
public:
    virtual void webViewDidFinishLoad(WebView& web) = 0;
};
class WebViewDidFailLoad : public virtual WebViewDelegate {
public:
    virtual void webViewDidFailLoadWithError(WebView& web, const HttpError& error) = 0;
};

struct WebLink {
    std::string text;
    std::string url;  // absolute
};

class WebView : public View {
public:
    void paint(GraphicsContext& ctx) override;
    WebView();
    explicit WebView(Rect frame);
    ~WebView() override;
    std::string className() const override { return "UIWebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> d) { m_delegate = std::move(d); }

    // Loads the address (navigation type Other).
    void loadRequest(const std::string& url);
    // Shows the given text as the page, with `baseUrl` as its address (no fetch).
    void loadHTMLString(const std::string& html, const std::string& baseUrl = {});
    // The user taps a link to `url` (relative addresses resolve against the page's):
    // should-start with LinkClicked, then the load.
    void followLink(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    void reload();
    bool canGoBack() const { return m_backList.size() > 0; }
    bool canGoForward() const { return m_forwardList.size() > 0; }
    void goBack();
    void goForward();
    void stopLoading();
    bool isLoading() const { return m_loading; }

    // The address asked for by the last load that went ahead, and the page shown now.
    const std::string& request() const { return m_requestUrl; }
    const std::string& URL() const { return m_pageUrl; }
    const std::string& pageTitle() const { return m_title; }
    const std::string& pageText() const { return m_text; }
    // Whether the screen draws the page's title above its text.
    bool drawsTitleHeading() const;
    const std::string& pageHTML() const { return m_html; }
    const std::vector<WebLink>& links() const { return m_links; }
    long lastStatus() const { return m_status; }

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on) { m_scalesPageToFit = on; }
    std::shared_ptr<ScrollView> scrollView();
    // How tall the page shown is, as drawn (its scroll view's content size).
    Size pageSize() const;

    // JavaScript: recorded; answered by this view's hook, else the shared one, else "".
    using ScriptHandler = std::function<std::string(WebView&, const std::string& script)>;
    std::string stringByEvaluatingJavaScript(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return m_scripts; }
    void setScriptHandler(ScriptHandler h) { m_scriptHandler = std::move(h); }
    static void setSharedScriptHandler(ScriptHandler h);
    // Messages the page shown now received through its AppMsg receiver, oldest first.
    struct AppMessage {
        std::string kind;
        std::string text;
    };
    const std::vector<AppMessage>& receivedMessages() const { return m_received; }
    // The two arguments of an AppMsg.msgArrived call made of two string literals, or none.
    static std::optional<AppMessage> parseAppMessage(const std::string& script);
    // Told of every script any web view is asked to run (the program prints them).
    using ScriptObserver = std::function<void(WebView&, const std::string& script)>;
    static void setScriptObserver(ScriptObserver o);

    // The address, the title, then the lines and links in view (a paragraph drawn only in part
    // as its lines in view, with "…" where it goes on out of view).
    std::string dumpText() const override;
    // Named by a line of what the page shows in view or a link's text there (what a finger drags on).
    bool isCalled(const std::string& text, bool contains) const override;
    // Where the first line of the page that says `text` (whole, else in part) is drawn, in the
    // view's coordinates as the page is scrolled now; none when no line says it.
    std::optional<Rect> rectOfLine(const std::string& text) const;
    // Where the words of links()[index] are drawn, in the view's coordinates as scrolled now.
    std::optional<Rect> rectOfLink(size_t index) const;
    // Pages of all web views still being read and laid out on the worker (part of "quiet").
    static int pagesInPreparation();
    bool dumpsSubviews() const override { return false; }
    void layoutSubviews() override;

    // Page text helpers (exposed for tests of odd pages).
    static std::string extractTitle(const std::string& html);
    static std::string extractText(const std::string& html);
    static std::vector<WebLink> extractLinks(const std::string& html, const std::string& baseUrl);
    static std::string resolveUrl(const std::string& base, const std::string& ref);

    // What a page is laid out and read into (defined with the view's code).
    struct PageLayout;
    struct PreparedPage;

private:
    struct Seen;
    void updateContentSize();
    // Lays the page out again when the view's width changed since (a large page on the worker).
    void ensureLayout();
    void appendReceivedToLayout(size_t from);
    const std::string& sourceText(uint32_t source) const;
    Seen seenLines() const;
    // What is listed in view: the lines, the links (indexes) and the received messages (indexes).
    void listed(std::vector<std::string>* lines, std::vector<size_t>* links, std::vector<size_t>* messages) const;
    void startLoad(const std::string& url, WebViewNavigationType type, bool recordHistory);
    void finish(uint64_t generation, std::string url, long status, std::string html);
    void showPrepared(uint64_t generation, PreparedPage page);
    void fail(uint64_t generation, const HttpError& error);
    std::weak_ptr<WebViewDelegate> m_delegate;
    std::string m_requestUrl, m_pageUrl, m_title, m_text, m_html;
    std::vector<WebLink> m_links;
    // Where each link's words stand in m_text (byte offsets, in the links' order).
    std::vector<size_t> m_linkAnchors;
    std::shared_ptr<PageLayout> m_layout;
    uint64_t m_layoutGeneration = 0;  // a relayout answered under another is dropped
    double m_layoutWidth = -1;        // the width of the relayout in flight
    bool m_layoutInFlight = false;
    std::vector<std::string> m_backList, m_forwardList;
    std::vector<std::string> m_scripts;
    std::vector<AppMessage> m_received;
    // Sent while the next page loads: that page receives them when it has a receiver.
    std::vector<AppMessage> m_pendingMessages;
    ScriptHandler m_scriptHandler;
    std::shared_ptr<ScrollView> m_scroll;
    uint64_t m_generation = 0;
    bool m_loading = false;
    bool m_scalesPageToFit = false;
    long m_status = 0;
};

}  // namespace platform
