/*
 * Loads a page by HTTP or from a string, reduces its HTML to a title, plain text and links, and
 * draws and reports the lines in view. A load takes its number from m_generation, and finish,
 * showPrepared and fail drop results whose number is out of date. Small pages are prepared at
 * once, large ones on a worker, and showPrepared then moves the result into the members and tells
 * the delegate. Drawing, listing and the line and link rectangles read the same m_layout, so they
 * agree. A change of width lays the text out again under a counter of its own, m_layoutGeneration.
 */
#include "platform/view/WebView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"
#include "platform/geometry/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/view/ScrollView.h"

namespace platform {

namespace {

// One handler for the whole process, built on first use. Returning a reference lets
// setSharedScriptHandler replace it in place; while none is set it tests false and is skipped.
WebView::ScriptHandler& sharedScriptHandler() {
    static WebView::ScriptHandler handler;
    return handler;
}

WebView::ScriptObserver& scriptObserver() {
    static WebView::ScriptObserver observer;
    return observer;
}

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which bytes above 127 are
    // where char is signed. The length never changes, so a position found in the lowered copy is
    // valid in the original too, which the tag searches below rely on.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

void appendUtf8(std::string& out, unsigned long cp) {
    // Zero, surrogates and values past the Unicode range become the replacement character U+FFFD,
    // so the output stays valid UTF-8. As an example of the three-byte case, 0x2026 gives E2 80
    // A6.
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

// Decodes in one pass and never reads its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<". An unknown or malformed entity keeps its '&', and the characters after it are then copied
// as ordinary text.
std::string decodeEntities(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        // an entity is short: look no further for its end (a page of bare '&'s stays linear)
        const void* end = std::memchr(s.data() + i, ';', std::min<size_t>(s.size() - i, 11));
        const size_t semi = end ? size_t(static_cast<const char*>(end) - s.data()) : std::string::npos;
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        // The semicolon is at most ten bytes after the '&', so the name has at most nine.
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
                // Checked after each digit, so cp stops growing just past the limit and cannot
                // overflow however many digits follow. "&#x41;" goes 4, then 4 * 16 + 1 = 65,
                // which is "A".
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
        // Stops on the semicolon; the loop's own ++i steps past it.
        i = semi;
    }
    return out;
}

// Runs of white space become one space; lines are trimmed; empty lines dropped.
std::string tidy(const std::string& s) {
    std::string out, line;
    // Writes the collected line if anything is left of it. The '\n' goes before a line and not
    // after it, so the result neither starts nor ends with one: "  a \t b \n\n c" becomes "a
    // b\nc".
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
    // Searches run on the lowered copy, so tags match in any case, while the text is copied from
    // html with its own case.
    std::string lo = lower(html);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t open = lo.find("<" + tag, pos);
        if (open == std::string::npos) break;
        char after = open + tag.size() + 1 < lo.size() ? lo[open + tag.size() + 1] : '>';
        if (std::isalnum(static_cast<unsigned char>(after))) {  // <scripts> is not <script>
            // Copies up to and including the '<' and searches on from there, so the loop advances.
            // This is what keeps a <header> when "head" blocks are dropped.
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

// Finds the value of an attribute in one tag. A match needs white space before the name and '='
// after it, so asking for "href" passes over "data-href". The name must be given in lower case, as
// it is compared with a lowered copy; the value keeps its case and has its entities decoded. A
// missing attribute gives an empty string.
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
            // Without a closing quote the value runs to the end of the tag.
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
        // An unclosed comment hides the rest of the page, as an unclosed block does.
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

// Makes the scroll view on first use. A superview is held as a weak reference, which needs a
// shared_ptr owner, so a view that has none yet keeps the scroll view unattached; a later call
// attaches it.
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

// ---- the page laid out: every line once, with its place; only those in view are drawn and listed

namespace {
// A page this long at most is read and laid out at once on the main loop: less than the hand-over.
constexpr size_t kPreparedInline = 16 * 1024;
// A long paragraph is laid out this many bytes at a time (the text library's cost per line grows
// with the length of what it lays out).
constexpr size_t kChunk = 2048;

// Numbers that say which string a line's byte offsets refer to. Received message k has 2 + k, and
// sourceText turns that back into an index.
enum : uint32_t { kTitleSource = 0, kTextSource = 1, kFirstMessageSource = 2 };

// Pages and relayouts handed to the worker and not yet done. It is raised before the dispatch and
// lowered after the result has been posted, so at zero the last result is at least queued on the
// main loop, though perhaps not yet shown.
std::atomic<int> g_preparing{0};

WorkQueue& pageWorker() {
    static auto* queue = new WorkQueue("web pages");  // never destroyed: jobs may outlive main
    return *queue;
}

// Used both for the layout and for drawsTitleHeading. A title "News" over a text that begins "News
// today" gets no heading.
bool headingDrawn(const std::string& title, const std::string& text) {
    // not when the page opens with it as its own heading: a short strip would show the same
    // word twice and nothing of what follows
    return !title.empty() && !text.starts_with(title);
}
}  // namespace

// The laid-out page holds byte ranges and not the words themselves, so it is good only together
// with the title and text it was made from; replace them together. The tops of a block's lines
// never go down, which lets drawing and listing find the first line in view by binary search.
struct WebView::PageLayout {
    struct Line {
        uint32_t source;     // kTitleSource, kTextSource, or a received message's
        uint32_t paragraph;  // in `paragraphs` (heading lines: 0)
        size_t start, length;  // bytes of its source
        double top, height;    // from the top of its block
    };
    struct Paragraph {
        uint32_t source;
        size_t start, end;          // bytes of its source
        // A half-open range: the paragraph's lines are firstLine up to but not including endLine.
        size_t firstLine, endLine;  // in `lines`
    };
    double width = -1;         // of the text box laid out for
    double headingHeight = 0;  // the title's block as measured; 0 when the title is not drawn
    std::vector<Line> heading;
    std::vector<Line> lines;   // the text's, then the received messages'; tops from the text's top
    size_t textLines = 0;      // how many of `lines` are the text's
    std::vector<Paragraph> paragraphs;
    double textHeight = 0;
    std::vector<std::string> messages;  // the received messages as shown ("kind text")
};

// What is worked out from one page's HTML, made without touching the view so that the worker can
// build it. showPrepared then moves it in as a whole, so the title, text, links and layout belong
// to the same page.
struct WebView::PreparedPage {
    std::string url, html, title, text;
    long status = 0;
    std::vector<WebLink> links;
    std::vector<size_t> anchors;
    bool hasReceiver = false;
    std::shared_ptr<PageLayout> layout;
};

struct WebView::Seen {
    double textTop = 0;   // where the text's first line is drawn, in the view
    // A half-open range into the layout's lines; first equal to end means that none are in view.
    size_t first = 0;     // the lines listed: drawn and at least half in view
    size_t end = 0;
};

namespace {

using Line = WebView::PageLayout::Line;

// One paragraph's lines (no line break inside [from, end)), a chunk at a time: each chunk's
// last line may go on past the cut, so it is laid out again at the start of the next chunk.
void layParagraph(const std::string& text, size_t from, size_t end, uint32_t source, uint32_t paragraph,
                  const Font& font, double width, std::vector<Line>& lines, double& y) {
    // The page's own text has no empty lines left after tidy, but a received message may. The
    // zero-length line gives such a paragraph a line to be placed by, and drawBlock skips it.
    if (from == end) {  // an empty line still takes its height
        const double h = TextMetrics::lineHeight(font);
        lines.push_back({source, paragraph, from, 0, y, h});
        y += h;
        return;
    }
    for (size_t at = from; at < end;) {
        // For a paragraph of 5000 bytes the first chunk is bytes 0 to 2048. If its last line
        // starts at byte 2010, that line is dropped and the next chunk starts at 2010, so the line
        // is wrapped with the words that follow it.
        size_t stop = std::min(end, at + kChunk);
        if (stop < end) {  // not inside a character
            // UTF-8 continuation bytes have the form 10xxxxxx and a character has at most three,
            // so three steps back reach its first byte. If they don't, the bytes are not UTF-8 and
            // the cut stays where it was. Staying above at + 1 keeps the chunk from becoming
            // empty.
            size_t back = stop;
            for (int k = 0; k < 3 && back > at + 1 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80; ++k) --back;
            if ((static_cast<unsigned char>(text[back]) & 0xC0) != 0x80) stop = back;
        }
        const TextLayout laid = TextMetrics::layoutUncached(text.substr(at, stop - at), font, Size{width, 0},
                                                            LineBreakMode::WordWrap, 0, TextAlignment::Left, {});
        if (laid.lines.empty()) break;
        size_t keep = laid.lines.size();
        // A chunk's last line is dropped only when another remains; a single line is kept even if
        // cut, else the loop would lay out the same bytes again.
        if (stop < end && keep > 1) --keep;
        for (size_t i = 0; i < keep; ++i) {
            const TextLine& l = laid.lines[i];
            lines.push_back({source, paragraph, at + l.byteStart, l.byteLength, y, l.height});
            y += l.height;
        }
        if (stop >= end) break;
        const TextLine& last = laid.lines[keep - 1];
        // Go on at the start of the dropped line, or after the last kept one when none was
        // dropped. The max on the next line guarantees progress by at least one byte.
        const size_t next = keep < laid.lines.size() ? at + laid.lines[keep].byteStart : at + last.byteStart + last.byteLength;
        at = std::max(next, at + 1);
    }
}

void layParagraphs(const std::string& text, uint32_t source, const Font& font, double width, WebView::PageLayout& out,
                   double& y) {
    // Splits at line breaks and lays the paragraphs out below one another. y comes in and goes out
    // by reference, so a later call continues under this one. An empty text, or one that ends in a
    // line break, gives an empty last paragraph.
    for (size_t at = 0;;) {
        const size_t nl = text.find('\n', at);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        WebView::PageLayout::Paragraph p{source, at, end, out.lines.size(), 0};
        // The index passed is the place p gets when it is pushed below; listed goes from a line to
        // its paragraph by it.
        layParagraph(text, at, end, source, uint32_t(out.paragraphs.size()), font, width, out.lines, y);
        p.endLine = out.lines.size();
        out.paragraphs.push_back(p);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
}

std::shared_ptr<WebView::PageLayout> layOut(const std::string& title, const std::string& text, double width) {
    auto out = std::make_shared<WebView::PageLayout>();
    out->width = width;
    // Too narrow for text: the layout is empty but records its width, so ensureLayout takes it as
    // done for that width.
    if (width <= 0) return out;
    if (headingDrawn(title, text)) {
        double y = 0;
        layParagraph(title, 0, title.size(), kTitleSource, 0, headingFont(), width, out->heading, y);
        // Rounds up to whole units. The small subtraction absorbs rounding in the sum of the line
        // heights: 44.0000001 stays 44 and does not become 45.
        out->headingHeight = std::ceil(y - 1e-6);
    }
    double y = 0;
    if (!text.empty()) layParagraphs(text, kTextSource, textFont(), width, *out, y);
    out->textLines = out->lines.size();
    out->textHeight = y;
    return out;
}

// Where each link's words stand in the text: after the last link's, else where the last one
// ended. A search that finds nothing reads the rest of the page, so all the searches together
// read a few times the page at most; past that the links stay where the last one ended.
std::vector<size_t> anchorLinks(const std::string& text, const std::vector<WebLink>& links) {
    std::vector<size_t> out;
    out.reserve(links.size());
    // The cursor never moves back, so the anchors come out in ascending order and listed can
    // search them by halves. In "Home News Home" with the links News and Home, News is found at 5,
    // the cursor moves to 9, and Home is found at 10 and not at 0.
    size_t cursor = 0;
    // Counts the bytes the searches may read: eight times the text plus 1 MiB, so 9 MiB for a text
    // of 1 MiB. Once it is used up, the remaining links take the cursor's place without a search.
    size_t budget = 8 * text.size() + (size_t(1) << 20);
    for (const auto& link : links) {
        size_t at = std::string::npos;
        if (!link.text.empty() && budget > 0) {
            at = text.find(link.text, cursor);
            const size_t read = (at == std::string::npos ? text.size() : at + link.text.size()) - cursor;
            budget = read >= budget ? 0 : budget - read;
        }
        if (at == std::string::npos) {
            out.push_back(cursor);
            continue;
        }
        out.push_back(at);
        cursor = at + link.text.size();
    }
    return out;
}

// The lines `lines` of a block whose top is drawn at y0 in a box `boxHeight` tall: as many as
// fit the box whole (one at least), clipped below the last of them; only those in `view` are
// drawn. The block is clipped at its own top too.
void drawBlock(GraphicsContext& ctx, const std::vector<Line>& lines, const std::function<const std::string&(uint32_t)>& source,
               const Font& font, const Color& color, double x, double y0, double width, double boxHeight, const Rect& view) {
    if (lines.empty()) return;
    const double lineHeight = TextMetrics::lineHeight(font);
    // The small addition keeps a box exactly n lines tall from counting as n - 1 through rounding.
    // With a box of 100 and lines of 18, 5.55 gives five lines, and the clip ends under the fifth.
    // The number is compared as a double before the cast, so a huge quotient never reaches size_t.
    const double fits = std::floor(boxHeight / lineHeight + 1e-6);
    const size_t fit = fits < 1 ? 1 : fits >= double(lines.size()) ? lines.size() : size_t(fits);
    const double clipBottom = fit < lines.size() ? y0 + lines[fit - 1].top + lines[fit - 1].height : y0 + boxHeight + 1;
    ctx.saveState();
    ctx.clipToRect(Rect(x - 2, y0, width + 4, clipBottom - y0));
    // Skips the lines that end at or above the view's top by binary search, so scrolling far down
    // a long page does not walk through what lies above.
    auto first = std::partition_point(lines.begin(), lines.begin() + ptrdiff_t(fit),
                                      [&](const Line& l) { return y0 + l.top + l.height <= view.y(); });
    for (auto it = first; it != lines.begin() + ptrdiff_t(fit) && y0 + it->top < view.maxY(); ++it) {
        if (it->length == 0) continue;
        ctx.drawText(source(it->source).substr(it->start, it->length), Rect(x, y0 + it->top, width, 0), font, color);
    }
    ctx.restoreState();
}

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

}  // namespace

int WebView::pagesInPreparation() { return g_preparing.load(); }

// Returns a reference, so callers cut out a line without copying the page. An unknown message
// number gets the static empty string, which outlives the call.
const std::string& WebView::sourceText(uint32_t source) const {
    static const std::string none;
    if (source == kTitleSource) return m_title;
    if (source == kTextSource) return m_text;
    const size_t k = source - kFirstMessageSource;
    return m_layout && k < m_layout->messages.size() ? m_layout->messages[k] : none;
}

Size WebView::pageSize() const {
    const double width = bounds().width();
    if (width - 2 * kMargin <= 0) return Size{width, 0};
    // With a heading of 22 and a text 300.2 tall this adds up to 12 + 22 + 10 + 301 + 12 = 357.
    // The gap counts only when the heading is drawn.
    double h = kMargin;
    if (m_layout && m_layout->headingHeight > 0) h += m_layout->headingHeight + kHeadingGap;
    if (m_layout && !m_layout->lines.empty()) h += std::ceil(m_layout->textHeight - 1e-6);
    return Size{width, std::ceil(h + kMargin)};
}

// Adds the messages from index `from` on below what is laid out already. The layout must hold
// exactly `from` messages on entry, because a line's source number is made from k and sourceText
// uses it as the index into messages. A fresh layout therefore starts at 0.
void WebView::appendReceivedToLayout(size_t from) {
    if (!m_layout) m_layout = layOut({}, {}, bounds().width() - 2 * kMargin);
    auto& layout = *m_layout;
    for (size_t k = from; k < m_received.size(); ++k) {
        layout.messages.push_back(m_received[k].kind + " " + m_received[k].text);
        // With no room for text the words are still kept, so the indexes stay in step; the message
        // just gets no lines.
        if (layout.width <= 0) continue;
        double y = layout.textHeight;
        layParagraphs(layout.messages.back(), uint32_t(kFirstMessageSource + k), textFont(), layout.width, layout, y);
        layout.textHeight = y;
    }
}

// Makes m_layout fit the present width and does nothing when it already does, so it can be called
// freely. A small page is ready on return. A large one may still have its old layout, or none; the
// worker's result calls updateContentSize when it arrives.
void WebView::ensureLayout() {
    const double w = bounds().width() - 2 * kMargin;
    if (m_layout && m_layout->width == w) return;
    if (!m_layout && m_title.empty() && m_text.empty() && m_received.empty()) return;
    if (m_layoutWidth == w && m_layoutInFlight) return;  // already being laid out for this width
    const size_t size = m_title.size() + m_text.size();
    if (size <= kPreparedInline || w <= 0) {
        // Raising the number makes a layout still under way on the worker out of date, so it
        // cannot overwrite this one.
        ++m_layoutGeneration;
        m_layoutInFlight = false;
        m_layout = layOut(m_title, m_text, w);
        appendReceivedToLayout(0);
        return;
    }
    // a large page keeps its lines until the new ones come
    const uint64_t generation = ++m_layoutGeneration;
    m_layoutWidth = w;
    m_layoutInFlight = true;
    ++g_preparing;
    std::weak_ptr<View> weak = weak_from_this();
    // The worker gets copies of the title and text, since the main loop may replace the members
    // while it reads them. It reaches the view only through the weak pointer, and only from the
    // job posted to the main loop.
    pageWorker().dispatch([weak, generation, title = m_title, text = m_text, w] {
        std::shared_ptr<PageLayout> layout = layOut(title, text, w);
        RunLoop::main().post([weak, generation, layout] {
            auto v = weak.lock();
            if (!v) return;
            auto& web = static_cast<WebView&>(*v);
            // The page or the width has changed since this was asked for. m_layoutInFlight is left
            // alone here, as it now belongs to the newer state.
            if (generation != web.m_layoutGeneration) return;
            web.m_layoutInFlight = false;
            web.m_layout = layout;
            // The worker laid out just the title and text. Messages are added here from
            // m_received, which also covers those that arrived while it worked.
            web.appendReceivedToLayout(0);
            web.updateContentSize();
            web.setNeedsDisplay();
        });
        --g_preparing;
    });
}

void WebView::updateContentSize() {
    // The page scrolls when it is longer than the view: a drag brings its last line (and link)
    // into view. The offset stays within the new size.
    if (!m_scroll && weak_from_this().expired()) return;
    ensureLayout();
    auto scroll = scrollView();
    const Size size = pageSize();
    scroll->setContentSize(size);
    // A page 500 tall in a view of 480 can scroll by 20, so an offset of 60 left from a longer
    // layout is pulled back to 20. A page shorter than the view gives 0.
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
    // Remembers which quote opened the string, so the other kind may stand inside it unescaped. A
    // line break or the end of the script before the closing quote means it is no literal.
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

// Steps over blanks and then the symbol. When the symbol is missing, pos has moved past the blanks
// alone, so a caller can try an optional one and carry on.
bool skipSymbol(const std::string& s, size_t& pos, char symbol) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos >= s.size() || s[pos] != symbol) return false;
    ++pos;
    return true;
}

// The page declares the receiver the web app's scripts define.
bool hasAppMessageReceiver(const std::string& html) { return html.find("AppMsg") != std::string::npos; }

}  // namespace

// Recognises a script that is a single call with two string literals: AppMsg.msgArrived('chat',
// "hi"); gives the kind "chat" and the text "hi". A variable, a joined string or a second
// statement gives none, since nothing here evaluates JavaScript.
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
    // The semicolon is optional, so the result is ignored.
    skipSymbol(script, pos, ';');
    while (pos < script.size() && std::isspace(static_cast<unsigned char>(script[pos]))) ++pos;
    if (pos != script.size()) return std::nullopt;  // one call and nothing else
    return AppMessage{*kind, *text};
}

void WebView::setScriptObserver(ScriptObserver o) { scriptObserver() = std::move(o); }

// Runs no JavaScript. The script is recorded, shown to the observer and checked for an app
// message; the return value then comes from this view's handler, else from the shared one, else it
// is empty.
std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    m_scripts.push_back(script);
    if (auto& observer = scriptObserver()) observer(*this, script);
    if (auto message = parseAppMessage(script)) {
        // While a page loads it is not yet known whether it has a receiver, so the message waits
        // and showPrepared decides. A message to a page already shown without a receiver is
        // dropped.
        if (m_loading) m_pendingMessages.push_back(*message);
        else if (hasAppMessageReceiver(m_html)) {
            m_received.push_back(*message);
            appendReceivedToLayout(m_received.size() - 1);
            updateContentSize();
        }
    }
    if (m_scriptHandler) return m_scriptHandler(*this, script);
    if (auto& shared = sharedScriptHandler()) return shared(*this, script);
    return {};
}

void WebView::loadRequest(const std::string& url) { startLoad(url, WebViewNavigationType::Other, true); }

void WebView::followLink(const std::string& url, WebViewNavigationType type) {
    // Relative addresses resolve against the page shown, or the requested address when no page has
    // been shown yet.
    const std::string& base = m_pageUrl.empty() ? m_requestUrl : m_pageUrl;
    startLoad(resolveUrl(base, url), type, true);
}

void WebView::reload() {
    // after a failed load the failed address is tried again
    if (m_requestUrl.empty()) return;
    startLoad(m_requestUrl, WebViewNavigationType::Reload, false);
}

// Moves one step through the two lists. With A and B in the back list and C shown, B is loaded,
// the back list keeps A and C goes to the forward list. The load passes false for recordHistory
// because the lists are already changed here.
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
    // The fetch itself is not cancelled here; with the number raised, its result is dropped when
    // it arrives. The page shown before stays.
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
    // Posted and not done at once, so the delegate hears of the finish after this call has
    // returned, in the order a fetched page would give. A load started in between makes the number
    // out of date.
    RunLoop::main().post([weak, gen, url, html]() mutable {
        if (auto v = weak.lock()) std::static_pointer_cast<WebView>(v)->finish(gen, std::move(url), 200, std::move(html));
    });
}

void WebView::startLoad(const std::string& url, WebViewNavigationType type, bool recordHistory) {
    // A delegate may let go of the last reference to this view; keep holds it through the call.
    // lock() gives null, with no exception, when no shared_ptr owns the view.
    auto keep = weak_from_this().lock();
    if (auto d = std::dynamic_pointer_cast<WebViewShouldStartLoad>(m_delegate.lock())) {
        if (!d->webViewShouldStartLoadWithRequest(*this, url, type)) return;
    }
    // Records the page that was shown, not the address last asked for, so a failed load leaves no
    // entry. Loading the same address again adds none either. A new direction makes the forward
    // list meaningless.
    if (recordHistory && !m_pageUrl.empty() && m_pageUrl != url) {
        m_backList.push_back(m_pageUrl);
        m_forwardList.clear();
    }
    uint64_t gen = ++m_generation;
    m_requestUrl = url;
    m_loading = true;
    if (auto d = std::dynamic_pointer_cast<WebViewDidStartLoad>(m_delegate.lock())) d->webViewDidStartLoad(*this);
    // The same holds if the delegate called stopLoading, which also raises the number.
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
    // The page's text is taken over on the decoding thread: copying a large page would cost
    // the main loop more than all the rest of its handling there.
    auto text = std::make_shared<std::string>();
    request.digest = [text](HttpReply& reply) { *text = std::move(reply.text); };
    HttpClient::shared().start(std::move(request), [weak, gen, url, text](const HttpReply* reply, const HttpError* error) {
        auto v = weak.lock();
        if (!v) return;
        auto web = std::static_pointer_cast<WebView>(v);
        // Any reply counts as a page, an error status too: a 404's text is shown and its status
        // kept. After a redirect the effective address is used, so relative links resolve against
        // where the page really came from.
        if (reply) {
            web->finish(gen, reply->effectiveUrl.empty() ? url : reply->effectiveUrl, reply->status, std::move(*text));
        } else {
            web->fail(gen, error ? *error : HttpError{-1, "load failed"});
        }
    });
}

namespace {
// Works from its arguments alone, so it can run on either thread. The order matters: url and html
// are read by the extractors first and moved into the page last.
WebView::PreparedPage preparePage(std::string url, long status, std::string html, double width) {
    WebView::PreparedPage page;
    page.title = WebView::extractTitle(html);
    page.text = WebView::extractText(html);
    page.links = WebView::extractLinks(html, url);
    page.anchors = anchorLinks(page.text, page.links);
    page.hasReceiver = hasAppMessageReceiver(html);
    page.layout = layOut(page.title, page.text, width);
    page.url = std::move(url);
    page.status = status;
    page.html = std::move(html);
    return page;
}
}  // namespace

// Takes a loaded page and prepares it here or on the worker, by its size. The width is read now,
// on this side, and passed along, because the worker must not touch the view.
void WebView::finish(uint64_t generation, std::string url, long status, std::string html) {
    if (generation != m_generation) return;
    const double width = bounds().width() - 2 * kMargin;
    if (html.size() <= kPreparedInline) {
        showPrepared(generation, preparePage(std::move(url), status, std::move(html), width));
        return;
    }
    // read and laid out on the worker; the view says it is loading until then
    ++g_preparing;
    std::weak_ptr<View> weak = weak_from_this();
    // The lambda is mutable so that the captured strings can be moved on; a large page is not
    // copied again.
    pageWorker().dispatch([weak, generation, url = std::move(url), status, html = std::move(html), width]() mutable {
        auto page = std::make_shared<PreparedPage>(preparePage(std::move(url), status, std::move(html), width));
        RunLoop::main().post([weak, generation, page] {
            if (auto v = weak.lock()) static_cast<WebView&>(*v).showPrepared(generation, std::move(*page));
        });
        --g_preparing;
    });
}

void WebView::showPrepared(uint64_t generation, PreparedPage page) {
    // Checked again, because another load may have started while the worker prepared this page.
    if (generation != m_generation) return;
    auto keep = weak_from_this().lock();
    m_loading = false;
    m_pageUrl = std::move(page.url);
    m_status = page.status;
    m_html = std::move(page.html);
    m_title = std::move(page.title);
    m_text = std::move(page.text);
    m_links = std::move(page.links);
    m_linkAnchors = std::move(page.anchors);
    m_received.clear();
    // Messages that arrived during the load go to the new page if it has a receiver and are lost
    // otherwise. The clear() below is needed in both cases: it also brings the moved-from vector
    // to a known empty state.
    if (page.hasReceiver) m_received = std::move(m_pendingMessages);
    m_pendingMessages.clear();
    ++m_layoutGeneration;  // a relayout of the page before is of no use
    m_layoutInFlight = false;
    m_layout = std::move(page.layout);
    appendReceivedToLayout(0);
    // a new page opens at its top
    if (m_scroll) m_scroll->setContentOffset(Point{0, 0});
    // The layout was made for the width at the time of finish; if the view has been resized since,
    // this lays the page out again.
    updateContentSize();
    // Told last, when the members already describe the new page, so the delegate can read them or
    // start another load from here.
    if (auto d = std::dynamic_pointer_cast<WebViewDidFinishLoad>(m_delegate.lock())) d->webViewDidFinishLoad(*this);
}

// The page shown before stays with its address and text. m_requestUrl keeps the failed address for
// reload.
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
    // Without a closing tag the rest of the page counts as the title.
    std::string raw = html.substr(gt + 1, close == std::string::npos ? std::string::npos : close - gt - 1);
    std::string t = tidy(decodeEntities(raw));
    // tidy keeps line breaks between non-empty lines, but a title is one line: "A &amp;" and "B"
    // on two source lines become "A & B".
    std::replace(t.begin(), t.end(), '\n', ' ');
    return t;
}

// Turns HTML into plain lines of text. Comments go first, so a tag inside one cannot open a block,
// and then the blocks that are never shown. The remaining tags become a line break or a space, and
// tidy removes the surplus: "<p>One<br>Two</p>" gives "One" and "Two" on two lines.
std::string WebView::extractText(const std::string& html) {
    std::string s = dropComments(html);
    for (const char* tag : {"head", "script", "style", "noscript", "template"}) s = dropBlocks(s, tag);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            size_t end = s.find('>', i);
            if (end == std::string::npos) break;
            // Twelve bytes are enough to tell the block tags apart, the longest names having seven
            // letters, so a tag with long attributes is not lowered whole.
            std::string tag = lower(s.substr(i + 1, std::min<size_t>(end - i - 1, 12)));
            // A closing tag is treated like its opening one, so the text after </p> starts a new
            // line too.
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
    // Entities are decoded after the tags are gone, so "&lt;b&gt;" shows as "<b>" and is not taken
    // for a tag. Decoding before tidy lets the space from "&nbsp;" join other white space.
    return tidy(decodeEntities(out));
}

// Collects the links in page order, the order anchorLinks depends on. The words come from
// extractText, the same reduction the page's text goes through, so they can be found there again.
std::vector<WebLink> WebView::extractLinks(const std::string& page, const std::string& baseUrl) {
    std::vector<WebLink> links;
    std::string html = dropComments(page);
    std::string lo = lower(html);
    size_t pos = 0;
    while ((pos = lo.find("<a", pos)) != std::string::npos) {
        char after = pos + 2 < lo.size() ? lo[pos + 2] : '>';
        // Skips other tags that begin with "a", such as <abbr>.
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
        // An <a> without an address is no link and is left out. A link without words, such as one
        // around a picture, stays with an empty text.
        if (!href.empty()) links.push_back({text, resolveUrl(baseUrl, href)});
        pos = close == std::string::npos ? lo.size() : close + 3;
    }
    return links;
}

// Makes an address absolute. Against a base path "/a/b/c", the reference "../d?x=1" is joined to
// "/a/b/../d?x=1", the query is set aside, ".." removes "b", and the result is "/a/d?x=1" on the
// base's origin.
std::string WebView::resolveUrl(const std::string& base, const std::string& ref) {
    if (ref.empty()) return base;
    if (!splitUrl(ref).scheme.empty()) return ref;
    const UrlParts b = splitUrl(base);
    if (b.scheme.empty()) return ref;
    // Tested before the single '/', which would match too: this form brings its own host and takes
    // just the scheme from the base.
    if (ref.rfind("//", 0) == 0) return b.scheme + ":" + ref;
    const std::string origin = b.scheme + ":" + (b.authority ? "//" + *b.authority : std::string());
    const std::string pathOnly = b.path.empty() ? "/" : b.path;
    // A fragment keeps the base's path and query and replaces its fragment; a query, below, keeps
    // the path alone.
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
    // The "<=" lets a path that ends in '/' give one last empty segment, which restores that slash
    // when the segments are joined.
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string seg = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A path that ends in "." or ".." names a directory: ".." against "/a/b/c" gives "/a/",
        // with the slash.
        trailing = slash == std::string::npos && (seg == "." || seg == "..");
        if (seg == "..") {
            // At the root there is nothing left to remove, and ".." is ignored.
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

// Finds which lines count as seen at the present scroll offset. textTop must be worked out just as
// paint() works out its y, or the listing would no longer match the picture. It is set even when
// no line is in view, as rectOfLine and rectOfLink place their results by it.
WebView::Seen WebView::seenLines() const {
    Seen seen;
    if (!m_layout) return seen;
    const Rect b = bounds();
    seen.textTop = b.y() + kMargin - (m_scroll ? m_scroll->contentOffset().y : 0);
    if (m_layout->headingHeight > 0) seen.textTop += m_layout->headingHeight + kHeadingGap;
    const auto& lines = m_layout->lines;
    if (lines.empty() || seen.textTop >= b.maxY()) return seen;
    // drawn as paint() draws them (the lines that fit above the view's bottom), and seen at
    // least by half
    const double fits = std::floor((b.maxY() - seen.textTop) / TextMetrics::lineHeight(textFont()) + 1e-6);
    const size_t drawn = fits < 1 ? 1 : fits >= double(lines.size()) ? lines.size() : size_t(fits);
    // A line counts by its middle. With the view's top at 0 and lines of 18, a line at -8 has its
    // middle at 1 and is listed; at -10 its middle is at -1 and it is not.
    auto middle = [&](const Line& l) { return seen.textTop + l.top + l.height / 2; };
    auto first = std::partition_point(lines.begin(), lines.begin() + ptrdiff_t(drawn),
                                      [&](const Line& l) { return middle(l) < b.y(); });
    auto end = std::partition_point(first, lines.begin() + ptrdiff_t(drawn), [&](const Line& l) { return middle(l) <= b.maxY(); });
    seen.first = size_t(first - lines.begin());
    seen.end = size_t(end - lines.begin());
    return seen;
}

// Fills the lists it is given; a null pointer leaves that kind out. lines gets text, links and
// messages get indexes into m_links and m_received. While a page loads, nothing is listed.
void WebView::listed(std::vector<std::string>* lines, std::vector<size_t>* links, std::vector<size_t>* messages) const {
    if (m_loading || !m_layout) return;
    const Seen seen = seenLines();
    const auto& laid = m_layout->lines;
    if (seen.first < seen.end) {
        const uint32_t firstParagraph = laid[seen.first].paragraph, lastParagraph = laid[seen.end - 1].paragraph;
        for (uint32_t k = firstParagraph; k <= lastParagraph; ++k) {
            const auto& p = m_layout->paragraphs[k];
            // a received message is listed once as such when asked, else as the lines it shows
            if (p.source >= kFirstMessageSource && messages) {
                const size_t message = p.source - kFirstMessageSource;
                // A message of several paragraphs comes up once for each of them, one after
                // another, so comparing with the last entry is enough to list it once.
                if (messages->empty() || messages->back() != message) messages->push_back(message);
                continue;
            }
            if (!lines) continue;
            // a paragraph drawn only in part is listed as its lines in view, "…" where it goes on
            const size_t lo = std::max(p.firstLine, seen.first), hi = std::min(p.endLine, seen.end);
            if (lo >= hi) continue;
            const std::string& source = sourceText(p.source);
            std::string line = trimmed(source.substr(laid[lo].start, laid[hi - 1].start + laid[hi - 1].length - laid[lo].start));
            if (line.empty()) continue;
            if (lo > p.firstLine) line = "\u2026" + line;
            if (hi < p.endLine) line += "\u2026";
            lines->push_back(std::move(line));
        }
    }
    if (!links) return;
    // a link is in view with the line its words stand on; a page without text lines shows its links as they are
    const size_t textLines = m_layout->textLines;
    if (textLines == 0) {
        for (size_t i = 0; i < m_links.size(); ++i) links->push_back(i);
        return;
    }
    // Received messages follow the text in the same list but hold no links, so the range is cut at
    // the text's last line.
    const size_t first = seen.first, end = std::min(seen.end, textLines);
    if (first >= end) return;
    // The range is open at both ends of the text. A link without words may have its anchor at the
    // very end of the text, past the start of the last line, and still belongs to it.
    const size_t from = first == 0 ? 0 : laid[first].start;
    const size_t to = end == textLines ? std::string::npos : laid[end].start;
    // Works because anchorLinks gives the anchors in ascending order.
    auto lo = std::lower_bound(m_linkAnchors.begin(), m_linkAnchors.end(), from);
    for (auto it = lo; it != m_linkAnchors.end() && *it < to; ++it) links->push_back(size_t(it - m_linkAnchors.begin()));
}

std::string WebView::dumpText() const {
    // addresses as the log shows them: a password or key in a query is masked
    std::string out = "web: ";
    if (m_loading) out += "(loading) " + Log::redact(m_requestUrl);
    else out += Log::redact(m_pageUrl.empty() ? m_requestUrl : m_pageUrl);
    if (!m_title.empty()) out += " \"" + m_title + "\"";
    if (m_loading) return out;
    // what the page says in view, then where its links there go
    std::vector<std::string> lines;
    std::vector<size_t> links, messages;
    // Messages are asked for on their own here, so they come out under "received" and not a second
    // time among the lines.
    listed(&lines, &links, &messages);
    for (const auto& line : lines)
        if (line.find_first_not_of(" \t") != std::string::npos) out += "\n  " + line;
    for (size_t i : links) out += "\n  link: " + m_links[i].text + " \u2192 " + Log::redact(m_links[i].url);
    for (size_t k : messages) out += "\n  received: " + m_received[k].kind + " " + m_received[k].text;
    return out;
}

bool WebView::isCalled(const std::string& text, bool contains) const {
    if (m_loading || text.empty()) return false;
    std::vector<std::string> lines;
    std::vector<size_t> links;
    // With no list for messages, the lines of a received message are listed as text and can be
    // matched too.
    listed(&lines, &links, nullptr);
    for (const auto& line : lines)
        if (saysText(line, text, contains)) return true;
    for (size_t i : links)
        if (saysText(m_links[i].text, text, contains)) return true;
    return false;
}

// Gives the place of the whole paragraph that says the text, in the view's coordinates at the
// present scroll offset. It may lie outside the bounds, since the search covers the laid-out page
// and not just the lines in view.
std::optional<Rect> WebView::rectOfLine(const std::string& text) const {
    const double w = bounds().width() - 2 * kMargin;
    if (m_loading || text.empty() || w <= 0 || !m_layout) return std::nullopt;
    // the first paragraph that says it whole, else in part
    const auto& paragraphs = m_layout->paragraphs;
    auto says = [&](bool contains) {
        return std::find_if(paragraphs.begin(), paragraphs.end(), [&](const PageLayout::Paragraph& p) {
            const std::string line = trimmed(sourceText(p.source).substr(p.start, p.end - p.start));
            return !line.empty() && p.firstLine < p.endLine && saysText(line, text, contains);
        });
    };
    // A paragraph that is exactly the text wins over an earlier one that merely holds it: "News"
    // finds the line "News" even below "News today".
    auto found = says(false);
    if (found == paragraphs.end()) found = says(true);
    if (found == paragraphs.end()) return std::nullopt;
    const auto& lines = m_layout->lines;
    const Line& first = lines[found->firstLine];
    const Line& last = lines[found->endLine - 1];
    return Rect(kMargin, seenLines().textTop + first.top, w, last.top + last.height - first.top);
}

std::optional<Rect> WebView::rectOfLink(size_t index) const {
    const double w = bounds().width() - 2 * kMargin;
    if (m_loading || w <= 0 || !m_layout || index >= m_linkAnchors.size() || m_layout->textLines == 0) return std::nullopt;
    const auto begin = m_layout->lines.begin(), end = begin + ptrdiff_t(m_layout->textLines);
    // Finds the last line that starts at or before the link's words. With lines starting at 0, 40
    // and 85 and an anchor at 50, the search stops at 85 and the line before it is taken. The
    // result is that line's full width, even where the link wraps on to the next.
    auto after = std::upper_bound(begin, end, m_linkAnchors[index], [](size_t at, const Line& l) { return at < l.start; });
    const Line& line = after == begin ? *begin : *(after - 1);
    return Rect(kMargin, seenLines().textTop + line.top, w, line.height);
}

bool WebView::drawsTitleHeading() const { return headingDrawn(m_title, m_text); }

void WebView::paint(GraphicsContext& ctx) {
    const Rect b = bounds();
    const double w = b.width() - 2 * kMargin;
    if (w <= 0 || !m_layout) return;
    // The return type has to be spelled out: without it the lambda would return a copy, and the
    // reference drawBlock receives would point to a string already gone.
    auto source = [this](uint32_t s) -> const std::string& { return sourceText(s); };
    // Scrolling is done by moving the starting point; the clip to the bounds cuts off what sticks
    // out. Until a layout exists, paint draws nothing.
    double y = b.y() + kMargin - (m_scroll ? m_scroll->contentOffset().y : 0);
    ctx.saveState();
    ctx.clipToRect(b);
    if (m_layout->headingHeight > 0) {
        drawBlock(ctx, m_layout->heading, source, headingFont(), Color::white(0.1), b.x() + kMargin, y, w,
                  m_layout->headingHeight, b);
        y += m_layout->headingHeight + kHeadingGap;
    }
    // A tall heading or the scroll offset can put the text below the view's bottom, where the box
    // height would be negative.
    if (y < b.maxY())
        drawBlock(ctx, m_layout->lines, source, textFont(), Color::white(0.2), b.x() + kMargin, y, w, b.maxY() - y, b);
    ctx.restoreState();
}

}  // namespace platform
