#include "platform/view/WebView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"
#include "platform/geometry/TextMetrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/view/ScrollView.h"

namespace platform {

namespace {

WebView::ScriptHandler& sharedScriptHandler() {
    static WebView::ScriptHandler handler;
    return handler;
}

WebView::ScriptObserver& scriptObserver() {
    static WebView::ScriptObserver observer;
    return observer;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

void appendUtf8(std::string& out, unsigned long cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string decodeEntities(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        std::string rep;
        if (name == "amp") rep = "&";
        else if (name == "lt") rep = "<";
        else if (name == "gt") rep = ">";
        else if (name == "quot") rep = "\"";
        else if (name == "apos" || name == "#39") rep = "'";
        else if (name == "nbsp") rep = " ";
        else if (name.size() > 1 && name[0] == '#') {
            unsigned long cp = 0;
            bool hex = name[1] == 'x' || name[1] == 'X';
            size_t start = hex ? 2 : 1;
            bool ok = start < name.size();
            for (size_t k = start; k < name.size() && ok; ++k) {
                char c = name[k];
                int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                              : -1;
                if (d < 0) ok = false;
                else cp = cp * (hex ? 16 : 10) + unsigned(d);
                if (cp > 0x10FFFF) ok = false;
            }
            if (!ok) {
                out += '&';
                continue;
            }
            appendUtf8(rep, cp);
        } else {
            out += '&';
            continue;
        }
        out += rep;
        i = semi;
    }
    return out;
}

// Runs of white space become one space; lines are trimmed; empty lines dropped.
std::string tidy(const std::string& s) {
    std::string out, line;
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        line.clear();
    };
    for (char c : s) {
        if (c == '\n') {
            flush();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    flush();
    return out;
}

// Removes <tag ...> ... </tag> blocks whose content is never shown.
std::string dropBlocks(const std::string& html, const std::string& tag) {
    std::string lo = lower(html);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t open = lo.find("<" + tag, pos);
        if (open == std::string::npos) break;
        char after = open + tag.size() + 1 < lo.size() ? lo[open + tag.size() + 1] : '>';
        if (std::isalnum(static_cast<unsigned char>(after))) {  // <scripts> is not <script>
            out += html.substr(pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out += html.substr(pos, open - pos);
        size_t close = lo.find("</" + tag, open);
        if (close == std::string::npos) return out;  // an unclosed block hides the rest
        size_t end = lo.find('>', close);
        pos = end == std::string::npos ? lo.size() : end + 1;
    }
    out += html.substr(pos);
    return out;
}

std::string attribute(const std::string& tag, const std::string& name) {
    std::string lo = lower(tag);
    size_t at = 0;
    while ((at = lo.find(name, at)) != std::string::npos) {
        bool boundary = at > 0 && (std::isspace(static_cast<unsigned char>(lo[at - 1])));
        size_t k = at + name.size();
        while (k < lo.size() && std::isspace(static_cast<unsigned char>(lo[k]))) ++k;
        if (!boundary || k >= lo.size() || lo[k] != '=') {
            at += name.size();
            continue;
        }
        ++k;
        while (k < lo.size() && std::isspace(static_cast<unsigned char>(lo[k]))) ++k;
        if (k >= lo.size()) return {};
        if (tag[k] == '"' || tag[k] == '\'') {
            char q = tag[k];
            size_t end = tag.find(q, k + 1);
            return decodeEntities(tag.substr(k + 1, end == std::string::npos ? std::string::npos : end - k - 1));
        }
        size_t end = k;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
        return decodeEntities(tag.substr(k, end - k));
    }
    return {};
}

std::string dropComments(const std::string& html) {
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t open = html.find("<!--", pos);
        if (open == std::string::npos) break;
        out += html.substr(pos, open - pos);
        size_t end = html.find("-->", open + 4);
        if (end == std::string::npos) return out;
        pos = end + 3;
    }
    out += html.substr(pos);
    return out;
}

}  // namespace

WebView::WebView() : WebView(Rect(0, 0, 320, 480)) {}

WebView::WebView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

WebView::~WebView() = default;

std::shared_ptr<ScrollView> WebView::scrollView() {
    if (!m_scroll) {
        m_scroll = std::make_shared<ScrollView>(bounds());
        m_scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        if (!weak_from_this().expired()) addSubview(m_scroll);
    }
    if (!m_scroll->superview() && !weak_from_this().expired()) addSubview(m_scroll);
    return m_scroll;
}

void WebView::layoutSubviews() {
    if (m_scroll) m_scroll->setFrame(bounds());
    updateContentSize();
}

namespace {
constexpr double kMargin = 12;      // around the page's text
constexpr double kHeadingGap = 10;  // between the title heading and the text
Font headingFont() { return Font::boldSystem(18); }
Font textFont() { return Font::system(15); }
}  // namespace

std::string WebView::receivedPageText() const {
    // what the page's message receiver was handed, as the page would show it
    std::string text = m_text;
    for (const auto& m : m_received) text += (text.empty() ? "" : "\n") + m.kind + " " + m.text;
    return text;
}

Size WebView::pageSize() const {
    const double width = bounds().width();
    const double w = width - 2 * kMargin;
    if (w <= 0) return Size{width, 0};
    double h = kMargin;
    if (drawsTitleHeading()) h += TextMetrics::measure(m_title, headingFont(), {w, 0}).height + kHeadingGap;
    const std::string text = receivedPageText();
    if (!text.empty()) h += TextMetrics::measure(text, textFont(), {w, 0}).height;
    return Size{width, std::ceil(h + kMargin)};
}

void WebView::updateContentSize() {
    // The page scrolls when it is longer than the view: a drag brings its last line (and link)
    // into view. The offset stays within the new size.
    if (!m_scroll && weak_from_this().expired()) return;
    auto scroll = scrollView();
    const Size size = pageSize();
    scroll->setContentSize(size);
    const double most = std::max(0.0, size.height - scroll->bounds().height());
    const Point at = scroll->contentOffset();
    if (at.y > most || at.y < 0) scroll->setContentOffset(Point{at.x, std::clamp(at.y, 0.0, most)});
}

void WebView::setSharedScriptHandler(ScriptHandler h) { sharedScriptHandler() = std::move(h); }

namespace {

// A JavaScript string literal at `pos` (after blanks); pos moves past it.
std::optional<std::string> stringLiteral(const std::string& s, size_t& pos) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos >= s.size() || (s[pos] != '\'' && s[pos] != '"')) return std::nullopt;
    const char quote = s[pos++];
    std::string out;
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == quote) return out;
        if (c == '\n') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= s.size()) return std::nullopt;
        char e = s[pos++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += e; break;  // \' \" \\ and the rest stand for themselves
        }
    }
    return std::nullopt;
}

bool skipSymbol(const std::string& s, size_t& pos, char symbol) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos >= s.size() || s[pos] != symbol) return false;
    ++pos;
    return true;
}

// The page declares the receiver the web app's scripts define.
bool hasAppMessageReceiver(const std::string& html) { return html.find("AppMsg") != std::string::npos; }

}  // namespace

std::optional<WebView::AppMessage> WebView::parseAppMessage(const std::string& script) {
    static const std::string call = "AppMsg.msgArrived";
    size_t pos = 0;
    while (pos < script.size() && std::isspace(static_cast<unsigned char>(script[pos]))) ++pos;
    if (script.compare(pos, call.size(), call) != 0) return std::nullopt;
    pos += call.size();
    if (!skipSymbol(script, pos, '(')) return std::nullopt;
    auto kind = stringLiteral(script, pos);
    if (!kind || !skipSymbol(script, pos, ',')) return std::nullopt;
    auto text = stringLiteral(script, pos);
    if (!text || !skipSymbol(script, pos, ')')) return std::nullopt;
    skipSymbol(script, pos, ';');
    while (pos < script.size() && std::isspace(static_cast<unsigned char>(script[pos]))) ++pos;
    if (pos != script.size()) return std::nullopt;  // one call and nothing else
    return AppMessage{*kind, *text};
}

void WebView::setScriptObserver(ScriptObserver o) { scriptObserver() = std::move(o); }

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    m_scripts.push_back(script);
    if (auto& observer = scriptObserver()) observer(*this, script);
    if (auto message = parseAppMessage(script)) {
        if (m_loading) m_pendingMessages.push_back(*message);
        else if (hasAppMessageReceiver(m_html)) {
            m_received.push_back(*message);
            updateContentSize();
        }
    }
    if (m_scriptHandler) return m_scriptHandler(*this, script);
    if (auto& shared = sharedScriptHandler()) return shared(*this, script);
    return {};
}

void WebView::loadRequest(const std::string& url) { startLoad(url, WebViewNavigationType::Other, true); }

void WebView::followLink(const std::string& url, WebViewNavigationType type) {
    const std::string& base = m_pageUrl.empty() ? m_requestUrl : m_pageUrl;
    startLoad(resolveUrl(base, url), type, true);
}

void WebView::reload() {
    // after a failed load the failed address is tried again
    if (m_requestUrl.empty()) return;
    startLoad(m_requestUrl, WebViewNavigationType::Reload, false);
}

void WebView::goBack() {
    if (m_backList.empty()) return;
    std::string target = m_backList.back();
    m_backList.pop_back();
    if (!m_pageUrl.empty()) m_forwardList.push_back(m_pageUrl);
    startLoad(target, WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
    if (m_forwardList.empty()) return;
    std::string target = m_forwardList.back();
    m_forwardList.pop_back();
    if (!m_pageUrl.empty()) m_backList.push_back(m_pageUrl);
    startLoad(target, WebViewNavigationType::BackForward, false);
}

void WebView::stopLoading() {
    ++m_generation;
    m_loading = false;
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    std::string url = baseUrl.empty() ? "about:blank" : baseUrl;
    if (auto d = std::dynamic_pointer_cast<WebViewShouldStartLoad>(m_delegate.lock())) {
        auto keep = weak_from_this().lock();
        if (!d->webViewShouldStartLoadWithRequest(*this, url, WebViewNavigationType::Other)) return;
    }
    uint64_t gen = ++m_generation;
    m_requestUrl = url;
    m_loading = true;
    if (auto d = std::dynamic_pointer_cast<WebViewDidStartLoad>(m_delegate.lock())) d->webViewDidStartLoad(*this);
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak, gen, url, html] {
        if (auto v = weak.lock()) std::static_pointer_cast<WebView>(v)->finish(gen, url, 200, html);
    });
}

void WebView::startLoad(const std::string& url, WebViewNavigationType type, bool recordHistory) {
    auto keep = weak_from_this().lock();
    if (auto d = std::dynamic_pointer_cast<WebViewShouldStartLoad>(m_delegate.lock())) {
        if (!d->webViewShouldStartLoadWithRequest(*this, url, type)) return;
    }
    if (recordHistory && !m_pageUrl.empty() && m_pageUrl != url) {
        m_backList.push_back(m_pageUrl);
        m_forwardList.clear();
    }
    uint64_t gen = ++m_generation;
    m_requestUrl = url;
    m_loading = true;
    if (auto d = std::dynamic_pointer_cast<WebViewDidStartLoad>(m_delegate.lock())) d->webViewDidStartLoad(*this);
    if (m_generation != gen) return;  // the delegate started another load meanwhile

    std::weak_ptr<View> weak = weak_from_this();
    const std::string scheme = splitUrl(url).scheme;
    if (lower(url) == "about:blank") {
        RunLoop::main().post([weak, gen, url] {
            if (auto v = weak.lock()) std::static_pointer_cast<WebView>(v)->finish(gen, url, 200, {});
        });
        return;
    }
    if (scheme != "http" && scheme != "https") {
        // nothing here can show other schemes; the failure comes later, as a fetch's would
        HttpError err{-1, "unsupported URL: " + url};
        RunLoop::main().post([weak, gen, err] {
            if (auto v = weak.lock()) std::static_pointer_cast<WebView>(v)->fail(gen, err);
        });
        return;
    }
    HttpRequest request(url);
    request.method = "GET";
    HttpClient::shared().start(std::move(request), [weak, gen, url](const HttpReply* reply, const HttpError* error) {
        auto v = weak.lock();
        if (!v) return;
        auto web = std::static_pointer_cast<WebView>(v);
        if (reply) {
            web->finish(gen, reply->effectiveUrl.empty() ? url : reply->effectiveUrl, reply->status, reply->text);
        } else {
            web->fail(gen, error ? *error : HttpError{-1, "load failed"});
        }
    });
}

void WebView::finish(uint64_t generation, const std::string& url, long status, const std::string& html) {
    if (generation != m_generation) return;
    auto keep = weak_from_this().lock();
    m_loading = false;
    m_pageUrl = url;
    m_status = status;
    m_html = html;
    m_title = extractTitle(html);
    m_text = extractText(html);
    m_links = extractLinks(html, url);
    m_received.clear();
    if (hasAppMessageReceiver(html)) m_received = std::move(m_pendingMessages);
    m_pendingMessages.clear();
    // a new page opens at its top
    if (m_scroll) m_scroll->setContentOffset(Point{0, 0});
    updateContentSize();
    if (auto d = std::dynamic_pointer_cast<WebViewDidFinishLoad>(m_delegate.lock())) d->webViewDidFinishLoad(*this);
}

void WebView::fail(uint64_t generation, const HttpError& error) {
    if (generation != m_generation) return;
    auto keep = weak_from_this().lock();
    m_loading = false;
    if (auto d = std::dynamic_pointer_cast<WebViewDidFailLoad>(m_delegate.lock())) d->webViewDidFailLoadWithError(*this, error);
}

std::string WebView::extractTitle(const std::string& html) {
    std::string lo = lower(html);
    size_t open = lo.find("<title");
    if (open == std::string::npos) return {};
    size_t gt = lo.find('>', open);
    if (gt == std::string::npos) return {};
    size_t close = lo.find("</title", gt);
    std::string raw = html.substr(gt + 1, close == std::string::npos ? std::string::npos : close - gt - 1);
    std::string t = tidy(decodeEntities(raw));
    std::replace(t.begin(), t.end(), '\n', ' ');
    return t;
}

std::string WebView::extractText(const std::string& html) {
    std::string s = dropComments(html);
    for (const char* tag : {"head", "script", "style", "noscript", "template"}) s = dropBlocks(s, tag);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            size_t end = s.find('>', i);
            if (end == std::string::npos) break;
            std::string tag = lower(s.substr(i + 1, std::min<size_t>(end - i - 1, 12)));
            if (!tag.empty() && tag[0] == '/') tag.erase(0, 1);
            std::string name;
            for (char c : tag) {
                if (!std::isalnum(static_cast<unsigned char>(c))) break;
                name += c;
            }
            static const char* blocks[] = {"br", "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                           "table", "ul", "ol", "section", "article", "header", "footer", "form", "title"};
            bool block = std::any_of(std::begin(blocks), std::end(blocks), [&](const char* b) { return name == b; });
            out += block ? '\n' : ' ';
            i = end + 1;
            continue;
        }
        // line breaks in the source are plain white space; only block tags break lines
        char c = s[i++];
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return tidy(decodeEntities(out));
}

std::vector<WebLink> WebView::extractLinks(const std::string& page, const std::string& baseUrl) {
    std::vector<WebLink> links;
    std::string html = dropComments(page);
    std::string lo = lower(html);
    size_t pos = 0;
    while ((pos = lo.find("<a", pos)) != std::string::npos) {
        char after = pos + 2 < lo.size() ? lo[pos + 2] : '>';
        if (!std::isspace(static_cast<unsigned char>(after)) && after != '>') {
            pos += 2;
            continue;
        }
        size_t gt = lo.find('>', pos);
        if (gt == std::string::npos) break;
        std::string href = attribute(html.substr(pos, gt - pos), "href");
        size_t close = lo.find("</a", gt);
        std::string inner = html.substr(gt + 1, close == std::string::npos ? std::string::npos : close - gt - 1);
        std::string text = extractText(inner);
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (!href.empty()) links.push_back({text, resolveUrl(baseUrl, href)});
        pos = close == std::string::npos ? lo.size() : close + 3;
    }
    return links;
}

std::string WebView::resolveUrl(const std::string& base, const std::string& ref) {
    if (ref.empty()) return base;
    if (!splitUrl(ref).scheme.empty()) return ref;
    const UrlParts b = splitUrl(base);
    if (b.scheme.empty()) return ref;
    if (ref.rfind("//", 0) == 0) return b.scheme + ":" + ref;
    const std::string origin = b.scheme + ":" + (b.authority ? "//" + *b.authority : std::string());
    const std::string pathOnly = b.path.empty() ? "/" : b.path;
    if (ref[0] == '#') {
        size_t hash = base.find('#');
        return (hash == std::string::npos ? base : base.substr(0, hash)) + ref;
    }
    if (ref[0] == '?') return origin + pathOnly + ref;
    std::string path;
    if (ref[0] == '/') {
        path = ref;
    } else {
        path = pathOnly.substr(0, pathOnly.rfind('/') + 1) + ref;
    }
    // resolve "." and ".." segments of the path (not of its query)
    size_t q = path.find_first_of("?#");
    std::string tail = q == std::string::npos ? "" : path.substr(q);
    std::string p = q == std::string::npos ? path : path.substr(0, q);
    std::vector<std::string> segs;
    size_t start = 1;
    bool trailing = false;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string seg = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        trailing = slash == std::string::npos && (seg == "." || seg == "..");
        if (seg == "..") {
            if (!segs.empty()) segs.pop_back();
        } else if (seg != ".") {
            segs.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string joined;
    for (auto& s : segs) joined += "/" + s;
    if (joined.empty() || trailing) joined += "/";
    return origin + joined + tail;
}

std::string WebView::dumpText() const {
    // addresses as the log shows them: a password or key in a query is masked
    std::string out = "web: ";
    if (m_loading) out += "(loading) " + Log::redact(m_requestUrl);
    else out += Log::redact(m_pageUrl.empty() ? m_requestUrl : m_pageUrl);
    if (!m_title.empty()) out += " \"" + m_title + "\"";
    if (m_loading) return out;
    // what the page says, then where it links to
    size_t at = 0;
    while (at < m_text.size()) {
        size_t nl = m_text.find('\n', at);
        std::string line = m_text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (line.find_first_not_of(" \t") != std::string::npos) out += "\n  " + line;
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    for (const auto& link : m_links) out += "\n  link: " + link.text + " \u2192 " + Log::redact(link.url);
    for (const auto& m : m_received) out += "\n  received: " + m.kind + " " + m.text;
    return out;
}

std::optional<std::pair<size_t, size_t>> WebView::lineSaying(const std::string& shown, const std::string& text,
                                                              bool contains) {
    for (size_t at = 0; at <= shown.size();) {
        size_t nl = shown.find('\n', at);
        if (nl == std::string::npos) nl = shown.size();
        const std::string line = shown.substr(at, nl - at);
        const size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        if (first != std::string::npos && saysText(line.substr(first, last - first + 1), text, contains))
            return std::pair{at, nl};
        at = nl + 1;
    }
    return std::nullopt;
}

bool WebView::isCalled(const std::string& text, bool contains) const {
    if (m_loading || text.empty()) return false;
    if (lineSaying(receivedPageText(), text, contains)) return true;
    for (const auto& link : m_links)
        if (saysText(link.text, text, contains)) return true;
    return false;
}

std::optional<Rect> WebView::rectOfLine(const std::string& text) const {
    const double w = bounds().width() - 2 * kMargin;
    if (m_loading || text.empty() || w <= 0) return std::nullopt;
    const std::string shown = receivedPageText();
    auto found = lineSaying(shown, text, false);  // the line's start and end
    if (!found) found = lineSaying(shown, text, true);
    if (!found) return std::nullopt;
    // laid out as paint() draws it: the heading, then the text from the margin
    double y = kMargin - (m_scroll ? m_scroll->contentOffset().y : 0);
    if (drawsTitleHeading()) y += TextMetrics::measure(m_title, headingFont(), {w, 0}).height + kHeadingGap;
    const double upToEnd = TextMetrics::measure(shown.substr(0, found->second), textFont(), {w, 0}).height;
    const double line = TextMetrics::measure(shown.substr(found->first, found->second - found->first), textFont(), {w, 0}).height;
    return Rect(kMargin, y + upToEnd - line, w, line);
}

bool WebView::drawsTitleHeading() const {
    // not when the page opens with it as its own heading: a short strip would show the same
    // word twice and nothing of what follows
    return !m_title.empty() && !m_text.starts_with(m_title);
}

void WebView::paint(GraphicsContext& ctx) {
    WebView& web = *this;
    Rect b = web.bounds();
    double y = b.y() + kMargin - (web.scrollView() ? web.scrollView()->contentOffset().y : 0);
    double w = b.width() - 2 * kMargin;
    if (w <= 0) return;
    ctx.saveState();
    ctx.clipToRect(b);
    if (web.drawsTitleHeading()) {
        Font tf = headingFont();
        Size s = TextMetrics::measure(web.pageTitle(), tf, {w, 0});
        ctx.drawText(web.pageTitle(), Rect(b.x() + kMargin, y, w, s.height), tf, Color::white(0.1));
        y += s.height + kHeadingGap;
    }
    const std::string text = receivedPageText();
    if (!text.empty() && y < b.maxY()) {
        ctx.drawText(text, Rect(b.x() + kMargin, y, w, b.maxY() - y), textFont(), Color::white(0.2));
    }
    ctx.restoreState();
}

}  // namespace platform
