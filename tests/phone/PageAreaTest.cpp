// Every page the tour reaches, and every page `open` lists, on both screen heights with
// system 6 and 7: nothing a person reads or taps (a label, button, field, switch or table
// row) lies, even partly, under the status bar, the navigation bar, the tab bar, beyond the
// screen, outside what holds it, or under an opaque view drawn in front of it, unless the
// scroll view a drag on it moves can bring it into view. Alerts, sheets and toasts stand
// whole above the keyboard and its bar, on a background of their own. Each field of each page
// is edited in turn: it, a button on its row and its suggestions stand above the keyboard and
// its bar as the page places them, without a drag. Each sheet the tour opens is opened again
// with the keyboard up. Every scroll view of a page is dragged to its end, looked at on the way;
// a table's last row must come into view by drags that start on the table. A page's own picture
// (its background) lies in its area. Text is judged as the renderer draws it: a label that
// takes any number of lines holds its whole text in its drawn lines, and no label's drawn lines
// lie over another label's or a control. At every look the text screen lists a text or control
// only as it is drawn and seen. The walk is made twice: with the sample data, and with every
// list 30 rows or more long (and 32 favourites), a timetable of all day's departures and
// transfer stations with long names.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "phone/CommandLine.h"
#include "phone/Session.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/Animation.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/Control.h"
#include "platform/view/Driver.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Screen.h"
#include "platform/view/Painting.h"
#include "platform/view/PickerView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBar.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"
#include "platform/view/ViewController.h"
#include "platform/view/WebView.h"
#include "platform/view/Window.h"
#include "platform/geometry/TextMetrics.h"
#include "src/bus/ScData.h"
#include "src/bus/SearchHistory.h"
#include "tests/harness/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double kSlack = 0.5;  // rounding of laid-out frames
constexpr size_t kLongList = 32;  // rows of the long lists

std::vector<std::string> tourSteps() {
    std::ifstream in(fs::path(QY_SOURCE_DIR) / "bench" / "tour.txt");
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) steps.push_back(line);
    return steps;
}

std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return s.str();
}

// The part of the screen a page's content may use, found from the bars on screen.
struct Area {
    Rect screen;
    double top = 0, bottom = 0;
    Rect rect() const { return Rect(0, top, screen.width(), std::max(0.0, bottom - top)); }
};

bool inside(const Rect& r, const Rect& area) {
    return r.minX() >= area.minX() - kSlack && r.maxX() <= area.maxX() + kSlack && r.minY() >= area.minY() - kSlack &&
           r.maxY() <= area.maxY() + kSlack;
}

// Whether some content offset of the scroll view puts `r` (window coordinates at the current
// offset) wholly inside `area`.
bool scrollsIntoView(const ScrollView& s, const Rect& r, const Rect& area) {
    if (!s.isScrollEnabled()) return false;
    Rect frame = s.convertRectToView(s.bounds(), nullptr);
    Rect seen = frame.intersection(area);
    if (seen.width() <= 0 || seen.height() <= 0) return false;
    Point off = s.contentOffset();
    EdgeInsets in = s.contentInset();
    Size content = s.contentSize();
    auto axis = [&](double rMin, double rMax, double frameMin, double seenMin, double seenMax, double now, double lo,
                    double contentLen, double hiInset, double len) {
        // r at offset o lies at rMin + now - o
        double hi = std::max(lo, contentLen + hiInset - len);
        double need = rMax + now - seenMax;  // o at least
        double allow = rMin + now - seenMin;  // o at most
        (void)frameMin;
        // longer than the part in sight (a long text): read as it scrolls by, its start and its
        // end each brought into view
        if (rMax - rMin > seenMax - seenMin) return lo <= allow + kSlack && need <= hi + kSlack;
        return std::max(lo, need) <= std::min(hi, allow) + kSlack;
    };
    return axis(r.minY(), r.maxY(), frame.minY(), seen.minY(), seen.maxY(), off.y, -in.top, content.height, in.bottom,
                frame.height()) &&
           axis(r.minX(), r.maxX(), frame.minX(), seen.minX(), seen.maxX(), off.x, -in.left, content.width, in.right,
                frame.width());
}

// Whether `r` (window coordinates) is out of sight by design: the folded part of a row that
// clips, or a page of a paged scroll view that the page turns to in code (tabs above it) and not
// the one in view (wholly outside the scroll view's frame; checked when it is turned to).
bool onAnotherPage(const View& v, const Rect& r) {
    for (auto p = v.superview(); p; p = p->superview()) {
        // the folded part of a row that clips to its height
        if (std::dynamic_pointer_cast<TableViewCell>(p) && (p->clipsToBounds() || p->layer().masksToBounds)) {
            Rect cell = p->convertRectToView(p->bounds(), nullptr);
            if (r.intersection(cell).width() <= 0 || r.intersection(cell).height() <= 0) return true;
        }
        auto s = std::dynamic_pointer_cast<ScrollView>(p);
        if (!s || s->isScrollEnabled() || !s->isPagingEnabled()) continue;
        Rect frame = s->convertRectToView(s->bounds(), nullptr);
        if (r.intersection(frame).width() <= 0 || r.intersection(frame).height() <= 0) return true;
    }
    return false;
}

bool isEditableTextView(const View& v) {
    auto t = std::dynamic_pointer_cast<const TextView>(v.shared_from_this());
    return t && t->isEditable();
}

// A long text's start, cut where a character starts.
std::string shortened(const std::string& text) {
    if (text.size() <= 80) return text;
    size_t end = 80;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "…";
}

// Where a label's words are drawn, in window coordinates (a label's frame may be larger or
// smaller), without the room a line leaves above and below its characters.
Rect textRect(const Label& l) {
    Rect r = l.convertRectToView(paint::textRectCentred(l.text(), l.bounds(), l.font(), l.textAlignment(),
                                                        l.lineBreakMode(), l.numberOfLines(), l.boldRuns()),
                                 nullptr);
    const double pad = std::max(0.0, (TextMetrics::lineHeight(l.font()) - l.font().size) / 2);
    return r.height() > 2 * pad ? Rect(r.x(), r.y() + pad, r.width(), r.height() - 2 * pad) : r;
}

// The scroll view a finger's drag starting on `v` moves, as the platform decides (when none
// can move, the nearest, whose scrolling may be off).
std::shared_ptr<ScrollView> draggedScrollView(const View& v) {
    auto self = std::const_pointer_cast<View>(v.shared_from_this());
    if (std::dynamic_pointer_cast<ScrollView>(self) && !std::dynamic_pointer_cast<TableView>(self))
        self = self->superview();  // a text or web view's own scrolling moves its content, not it
    if (!self) return nullptr;
    // the nearest that a drag along either axis moves, as the platform routes a drag; else the
    // nearest at all, which then moves nothing
    if (auto sv = GestureRecognizer::scrollViewDraggedFrom(self, {0, 1})) {
        auto across = GestureRecognizer::scrollViewDraggedFrom(self, {1, 0});
        return across && across->isDescendantOf(sv.get()) ? across : sv;
    }
    if (auto sv = GestureRecognizer::scrollViewDraggedFrom(self, {1, 0})) return sv;
    for (auto p = self; p; p = p->superview())
        if (auto sv = std::dynamic_pointer_cast<ScrollView>(p)) return sv;
    return nullptr;
}

// The part of the window the holders of `v` below `upTo` (exclusive) let it show in.
Rect clipBelow(const View& v, const View* upTo) {
    Rect clip(-1e6, -1e6, 2e6, 2e6);
    if (&v == upTo) return clip;
    for (auto p = v.superview(); p && p.get() != upTo; p = p->superview())
        if (p->clipsSubviews()) clip = clip.intersection(p->convertRectToView(p->bounds(), nullptr));
    return clip;
}

std::shared_ptr<ActionSheet> sheetOf(const View& v) {
    for (auto p = std::const_pointer_cast<View>(v.shared_from_this()); p; p = p->superview())
        if (auto s = std::dynamic_pointer_cast<ActionSheet>(p)) return s;
    return nullptr;
}

class AreaCheck {
public:
    // `page`: the view of the page in front, which may be lifted while one of its fields edits.
    // `shownFirst`: whether a view showed when its page was first looked at; a panel the page
    // brings in later over its content (a station's lines dropping down over the map) hides
    // what it covers on purpose, until it is closed.
    AreaCheck(const Driver& driver, Window& window, std::shared_ptr<View> page,
              std::function<bool(const View&)> shownFirst = {})
        : m_driver(driver), m_window(window), m_shownFirst(std::move(shownFirst)), m_page(std::move(page)) {}

    std::vector<std::string> run() {
        Rect screen = Screen::main().bounds();
        std::set<View*> pageViews;
        for (auto vc = m_window.rootViewController(); vc; vc = vc->presentedViewController())
            if (vc->isViewLoaded()) pageViews.insert(vc->view().get());
        std::function<void(const std::shared_ptr<ViewController>&)> addPages = [&](const std::shared_ptr<ViewController>& vc) {
            if (!vc) return;
            if (vc->isViewLoaded()) m_pageViews.insert(vc->view().get());
            for (auto& child : vc->childViewControllers()) addPages(child);
        };
        for (auto vc = m_window.rootViewController(); vc; vc = vc->presentedViewController()) addPages(vc);
        std::optional<Rect> keyboard = Keyboard::frame();
        for (auto& sub : m_window.subviews()) {
            if (!sub || sub->isHidden() || sub->alpha() < 0.01) continue;
            if (pageViews.count(sub.get())) {
                m_area = contentArea(*sub, screen);
                m_overlay = false;
                // lifted above the keyboard while a field edits: it comes back down after, as
                // content scrolled for the field
                m_lift = 0;
                if (keyboard && m_page && m_page->isDescendantOf(sub.get()))
                    m_lift = std::max(0.0, m_area.top - m_page->convertRectToView(m_page->bounds(), nullptr).minY());
            } else {
                // alerts, sheets, toasts, the busy indicator: the whole screen above the keyboard
                m_area = Area{screen, 0, keyboard ? keyboard->minY() : screen.height()};
                m_overlay = true;
            }
            m_keyboard = keyboard;
            m_top = sub.get();
            walk(sub);
        }
        return m_faults;
    }

    // Below the status bar and a navigation bar, above a tab bar.
    static Area contentArea(View& page, const Rect& screen) {
        Area a{screen, Application::shared().isStatusBarHidden() ? 0.0 : 20.0, screen.height()};
        std::vector<std::shared_ptr<View>> stack{page.shared_from_this()};
        while (!stack.empty()) {
            auto v = stack.back();
            stack.pop_back();
            if (v->isHidden() || v->alpha() < 0.01) continue;
            bool nav = std::dynamic_pointer_cast<NavigationBar>(v) != nullptr;
            bool tab = std::dynamic_pointer_cast<TabBar>(v) != nullptr;
            if (nav || tab) {
                Rect f = v->convertRectToView(v->bounds(), nullptr);
                if (f.midY() < screen.height() / 2)
                    a.top = std::max(a.top, f.maxY());
                else
                    a.bottom = std::min(a.bottom, f.minY());
                continue;
            }
            for (auto& s : v->subviews()) stack.push_back(s);
        }
        return a;
    }

private:
    void fault(const View& v, const std::string& text, const Rect& r, const std::string& why) {
        std::string what = v.className();
        if (!text.empty()) what += " \"" + shortened(text) + "\"";
        m_faults.push_back(what + " at " + describe(r) + " " + why);
    }

    // `v` shows `r`; `self` is what is drawn for it (a row's cell, else `v`), so that what it
    // holds does not count as covering it.
    void check(const View& v, const std::string& text, const Rect& r, const Rect& areaIn, const View* self = nullptr) {
        const View& drawn = self ? *self : v;
        auto holder = draggedScrollView(drawn);
        if (r.width() <= 0 || r.height() <= 0) return;
        if (onAnotherPage(v, r)) return;
        // cut by what holds it and moves with it
        Rect moving = clipBelow(drawn, holder.get());
        if (!inside(r, moving)) return fault(v, text, r, "cut by what holds it " + describe(moving));
        if (inside(r, areaIn.intersection(clipBelow(drawn, nullptr)))) {
            checkCovered(v, text, r, drawn, holder);
            return;
        }
        // the field being typed in, and what stands beside it, are seen as they stand: a person
        // typing does not drag the page to look for them
        if (!m_asItStands && holder && scrollsIntoView(*holder, r, areaIn.intersection(clipBelow(*holder, nullptr))))
            return;
        if (m_lift > 0 && !v.isFirstResponder() && v.isDescendantOf(m_page.get()) &&
            inside(Rect(r.x(), r.y() + m_lift, r.width(), r.height()), areaIn))
            return;
        fault(v, text, r,
              (m_overlay ? "outside the screen above the keyboard " : "outside the content area ") + describe(areaIn) +
                  (holder && !holder->isScrollEnabled() ? ", and a drag on it moves a scroll view whose scrolling is off"
                                                         : ""));
    }

    static std::vector<std::shared_ptr<Label>> textLabelsOf(const View& v) {
        std::vector<std::shared_ptr<Label>> out;
        if (!std::dynamic_pointer_cast<const Button>(v.shared_from_this())) return out;
        std::function<void(const View&)> find = [&](const View& x) {
            for (auto& sub : x.subviews()) {
                if (sub->isHidden() || sub->alpha() < 0.01) continue;
                if (auto l = std::dynamic_pointer_cast<Label>(sub); l && !l->text().empty()) out.push_back(l);
                find(*sub);
            }
        };
        find(v);
        return out;
    }

    // A page longer than its web view: a drag on the web view must bring its end into view.
    void checkPageLength(WebView& web, const Rect& r) {
        const double page = web.pageSize().height;
        if (page <= web.bounds().height() + 1) return;
        std::shared_ptr<ScrollView> inner;
        for (auto& sub : web.subviews())
            if (auto sv = std::dynamic_pointer_cast<ScrollView>(sub)) inner = sv;
        const double reach = inner && inner->isScrollEnabled()
                                 ? std::max(inner->contentSize().height + inner->contentInset().bottom, web.bounds().height())
                                 : web.bounds().height();
        if (reach + 1 >= page) return;
        fault(web, "page " + web.pageTitle(), r,
              "runs " + std::to_string(std::lround(page)) + " points down, and drags on it reach " +
                  std::to_string(std::lround(reach)));
    }

    // Seen only where nothing opaque drawn in front of it covers it. A cover that stays while
    // the scroll view a drag on it moves scrolls is passed by scrolling, like a bar.
    void checkCovered(const View& v, const std::string& text, const Rect& r, const View& drawn,
                      const std::shared_ptr<ScrollView>& holder) {
        for (const auto& c : m_driver.coveredParts(drawn, r)) {
            if (c.part.width() < 3 || c.part.height() < 3) continue;  // where frames meet
            // what stands in front for a moment (suggestions, an alert, a toast) is judged itself
            if (!c.view->isDescendantOf(m_top) || momentary(*c.view)) continue;
            if (m_shownFirst && !m_shownFirst(*c.view)) continue;
            if (holder && holder->isScrollEnabled() && !c.view->isDescendantOf(holder.get()) &&
                holder->contentSize().height > holder->bounds().height() + kSlack)
                continue;
            return fault(v, text, r, "covered by " + c.view->className() + " " + describe(c.part) + " drawn in front of it");
        }
        // a sheet stands on a background of its own, not straight over the page
        if (auto sheet = sheetOf(v); sheet && !backedInSheet(*sheet, drawn, r))
            fault(v, text, r, "drawn straight over the page: no opaque background of its sheet behind it");
    }

    // The view of the page (a view controller's) that holds `v`, nearest first.
    const View* pageViewOf(const View& v) const {
        for (auto p = v.superview(); p; p = p->superview())
            if (m_pageViews.count(p.get())) return p.get();
        return nullptr;
    }

    // A button on the row of the field being edited (the code asked for beside its field).
    static bool besideEdited(const View& v) {
        auto edited = Keyboard::editedView();
        if (!edited || edited.get() == &v || !std::dynamic_pointer_cast<const Button>(v.shared_from_this()) ||
            v.superview() != edited->superview())
            return false;
        const Rect f = edited->frame(), b = v.frame();
        const double overlap = std::min(f.maxY(), b.maxY()) - std::max(f.minY(), b.minY());
        return overlap >= b.height() / 2;
    }

    static bool momentary(const View& v) {
        for (auto p = std::const_pointer_cast<View>(v.shared_from_this()); p; p = p->superview())
            if (std::dynamic_pointer_cast<AutocompleteSuggestionTable>(p)) return true;
        return false;
    }

    // Whether an opaque view of the sheet drawn before `v` lies behind the whole of `r`.
    static bool backedInSheet(const View& sheet, const View& v, const Rect& r) {
        bool found = false, passed = false;
        std::function<void(const View&)> walkSheet = [&](const View& x) {
            if (found || passed || x.isHidden() || x.alpha() < 0.01) return;
            if (&x == &v) {
                passed = true;
                return;
            }
            if (Driver::coversBehind(x) && inside(r, x.convertRectToView(x.bounds(), nullptr))) found = true;
            for (auto& sub : x.subviews()) walkSheet(*sub);
        };
        walkSheet(sheet);
        return found;
    }

    void checkRows(TableView& table, const Rect& area) {
        Rect frame = table.convertRectToView(table.bounds(), nullptr);
        Point off = table.contentOffset();
        int sections = table.numberOfSections();
        size_t first = 0;  // the table's first row fault; the rows after it are counted there
        int more = 0;
        for (int s = 0; s < sections; ++s) {
            int rows = table.numberOfRowsInSection(s);
            for (int i = 0; i < rows; ++i) {
                Rect row = table.rectForRow(IndexPath{s, i});
                // a row keeps a little room above and below what it shows: a point or two of it
                // under a bar hides nothing
                const double pad = std::min(3.0, row.height() / 4);
                Rect r(frame.x() + row.x() - off.x, frame.y() + row.y() - off.y + pad, row.width(), row.height() - 2 * pad);
                std::string text;
                auto cell = table.cellForRow(IndexPath{s, i});
                if (cell) {
                    text = Driver::textOf(*cell);
                    if (text.empty() && cell->textLabel()) text = cell->textLabel()->text();
                }
                const size_t before = m_faults.size();
                check(table, "row " + std::to_string(s) + "." + std::to_string(i) + (text.empty() ? "" : " " + text), r,
                      area, cell && cell->superview() ? static_cast<const View*>(cell.get()) : &table);
                if (m_faults.size() == before) continue;
                if (first == 0) {
                    first = m_faults.size();
                } else {
                    m_faults.pop_back();
                    ++more;
                }
            }
        }
        if (more > 0) m_faults[first - 1] += " (and " + std::to_string(more) + " rows after it)";
        // what the rows hold is said for the rows
        if (first > 0) m_faultedTables.insert(&table);
    }

    void walk(const std::shared_ptr<View>& v, bool suggestions = false) {
        if (!v || v->isHidden() || v->alpha() < 0.01) return;
        // on its way somewhere (a header's names rising and coming back): checked where it stands
        if (Animator::shared().isAnimating(*v)) return;
        if (std::dynamic_pointer_cast<NavigationBar>(v) || std::dynamic_pointer_cast<TabBar>(v)) return;
        // rows out of sight: said for the rows
        if (std::dynamic_pointer_cast<TableViewCell>(v) && v->superview() &&
            std::any_of(m_faultedTables.begin(), m_faultedTables.end(), [&](const View* t) { return v->isDescendantOf(t); }))
            return;
        Rect r = v->convertRectToView(v->bounds(), nullptr);
        // the field being edited and the suggestions offered for it stand above the keyboard
        // and its bar; the rest of the page may be moved for the keyboard and comes back after
        suggestions = suggestions || std::dynamic_pointer_cast<AutocompleteSuggestionTable>(v) != nullptr;
        const bool aboveKeyboard = v->isFirstResponder() || suggestions || besideEdited(*v);
        m_asItStands = m_keyboard && !m_overlay && !suggestions && aboveKeyboard;
        const bool judged = !m_keyboard || m_overlay || aboveKeyboard;
        Rect area = m_area.rect();
        if (aboveKeyboard && m_keyboard) area = area.intersection(Rect(0, 0, m_area.screen.width(), m_keyboard->minY()));
        if (!judged) {
        } else if (auto label = std::dynamic_pointer_cast<Label>(v)) {
            if (!label->text().empty()) check(*v, label->text(), textRect(*label), area);
        } else if (auto labels = textLabelsOf(*v); std::dynamic_pointer_cast<Button>(v) && !labels.empty()) {
            // a control that shows its words in labels of its own (a station of the strip) is
            // seen where they are
            for (auto& l : labels) check(*l, l->text(), textRect(*l), area);
        } else if (std::dynamic_pointer_cast<Button>(v) || std::dynamic_pointer_cast<TextField>(v) ||
                   std::dynamic_pointer_cast<Switch>(v) || std::dynamic_pointer_cast<SegmentedControl>(v) ||
                   std::dynamic_pointer_cast<PickerView>(v) || isEditableTextView(*v)) {
            check(*v, Driver::textOf(*v), r, area);
        } else if (auto pic = std::dynamic_pointer_cast<ImageView>(v); pic && pic->image() && !m_overlay &&
                   pageViewOf(*v) && v->superview().get() == pageViewOf(*v)) {
            // a page's own picture (its background) lies in the page's area
            if (!inside(r, area)) fault(*v, "picture", r, "outside the content area " + describe(area));
        } else if (auto web = std::dynamic_pointer_cast<WebView>(v)) {
            // a page's text starts at the web view's top: a heading under a bar is not read
            if (!web->pageText().empty()) {
                check(*v, "page " + web->pageTitle(), r, area);
                checkPageLength(*web, r);
            }
        } else if (std::dynamic_pointer_cast<ActionSheet>(v) && !inside(r, area)) {
            fault(*v, "", r, "a sheet not whole on the screen above the keyboard " + describe(area));
        }
        m_asItStands = false;
        if (auto table = std::dynamic_pointer_cast<TableView>(v); table && judged) checkRows(*table, area);
        // what a scroll view holds is content (a station strip's names), not parts of it
        if (!v->dumpsSubviews() && !std::dynamic_pointer_cast<TableViewCell>(v) &&
            (!std::dynamic_pointer_cast<ScrollView>(v) || std::dynamic_pointer_cast<TableView>(v)))
            return;
        for (auto& s : v->subviews()) walk(s, suggestions);
    }

    const Driver& m_driver;
    Window& m_window;
    std::function<bool(const View&)> m_shownFirst;
    Area m_area;
    bool m_overlay = false;
    std::optional<Rect> m_keyboard;
    std::shared_ptr<View> m_page;
    double m_lift = 0;
    std::set<const View*> m_pageViews;
    bool m_asItStands = false;  // judging the edited field or a button beside it
    const View* m_top = nullptr;  // the window's subview being walked
    std::set<const View*> m_faultedTables;
    std::vector<std::string> m_faults;
};

// Text as the renderer draws it: a label that takes any number of lines (a page sizes it to
// its text) holds its whole text in its drawn lines, and no label's drawn lines lie over another
// label's or over a control.
class DrawnTextCheck {
public:
    DrawnTextCheck(const Driver& driver, Window& window) : m_driver(driver), m_window(window) {}

    std::vector<std::string> run() {
        for (auto& sub : m_window.subviews()) {
            m_labels.clear();
            m_controls.clear();
            gather(sub);
            for (size_t i = 0; i < m_labels.size(); ++i) {
                for (size_t j = i + 1; j < m_labels.size(); ++j) overlap(m_labels[i], m_labels[j]);
                for (const auto& c : m_controls) overlap(m_labels[i], c);
            }
        }
        return m_faults;
    }

private:
    struct Drawn {
        std::shared_ptr<View> view;
        std::string text;
        Rect rect;  // window coordinates, as much as what holds it lets show
    };

    void gather(const std::shared_ptr<View>& v) {
        if (!v || v->isHidden() || v->alpha() < 0.01 || Animator::shared().isAnimating(*v)) return;
        if (std::dynamic_pointer_cast<NavigationBar>(v) || std::dynamic_pointer_cast<TabBar>(v)) return;
        const Rect clip = clipBelow(*v, nullptr);
        if (auto label = std::dynamic_pointer_cast<Label>(v); label && !label->text().empty()) {
            if (label->numberOfLines() == 0 && !label->drawsWholeText()) {
                const auto lines = label->visibleLines();
                m_faults.push_back("UILabel \"" + shortened(label->text()) + "\" at " +
                                   describe(label->convertRectToView(label->bounds(), nullptr)) + " drawn cut: its " +
                                   std::to_string(lines.size()) + " drawn lines end \"" +
                                   (lines.empty() ? std::string() : shortened(lines.back())) + "\"");
            }
            m_labels.push_back({v, label->text(), textRect(*label).intersection(clip)});
            return;
        }
        // a control's own labels are its parts
        if (std::dynamic_pointer_cast<Button>(v) || std::dynamic_pointer_cast<TextField>(v) ||
            std::dynamic_pointer_cast<Switch>(v) || std::dynamic_pointer_cast<SegmentedControl>(v) || isEditableTextView(*v)) {
            m_controls.push_back({v, Driver::textOf(*v), v->convertRectToView(v->bounds(), nullptr).intersection(clip)});
            return;
        }
        for (auto& sub : v->subviews()) gather(sub);
    }

    static bool related(const View& a, const View& b) { return a.isDescendantOf(&b) || b.isDescendantOf(&a); }

    // Whether something opaque other than `other` itself, drawn in front of `v`, hides most of
    // `part` (what holds `other`, a panel brought over the page, hides what lies behind it).
    bool hiddenByAnother(const Drawn& v, const Drawn& other, const Rect& part) const {
        for (const auto& c : m_driver.coveredParts(*v.view, part)) {
            if (c.view == other.view || c.view->isDescendantOf(other.view.get())) continue;
            if (c.part.width() * c.part.height() >= part.width() * part.height() / 2) return true;
        }
        return false;
    }

    void overlap(const Drawn& a, const Drawn& b) {
        if (related(*a.view, *b.view)) return;
        const Rect both = a.rect.intersection(b.rect);
        if (both.width() <= 2 || both.height() <= 2) return;
        if (hiddenByAnother(a, b, both) || hiddenByAnother(b, a, both)) return;
        m_faults.push_back(a.view->className() + " \"" + shortened(a.text) + "\" at " + describe(a.rect) + " drawn over " +
                           b.view->className() + " \"" + shortened(b.text) + "\" at " + describe(b.rect));
    }

    const Driver& m_driver;
    Window& m_window;
    std::vector<Drawn> m_labels, m_controls;
    std::vector<std::string> m_faults;
};

// ---- The text screen against what is drawn ----
// A text or control the text screen lists as it is must be seen so on the screen: a label (or a
// page control's dots) listed whole is drawn whole (as the renderer lays it out: no ellipsis, no
// line left out, no character outside the renderer's clip) and each of its characters is at
// least mostly seen; a control or a map marker listed without its partly-hidden mark shows the
// middle of its title whole. Seen: inside the screen and what clips it, clear of opaque views drawn in front of it
// (the bars among them) and, behind the keyboard, of the keyboard.
// A web view lists only lines drawn where they are seen in its view.
class ListedAsDrawn {
public:
    explicit ListedAsDrawn(const Driver& driver) : m_driver(driver) {}

    std::vector<std::string> run() {
        std::vector<std::string> faults;
        auto window = m_driver.window();
        if (!window) return faults;
        m_screen = window->bounds();
        m_keyboard = Keyboard::frame();
        m_holder = Keyboard::holder();
        m_window = window;
        for (const auto& e : m_driver.screenEntries()) {
            const View& v = *e.view;
            if (auto web = std::dynamic_pointer_cast<const WebView>(e.view)) {
                // a page lists only what is in its view: each line it lists is drawn where it is seen
                std::istringstream listedLines(web->dumpText());
                std::string line;
                std::getline(listedLines, line);  // the address and title
                while (std::getline(listedLines, line)) {
                    line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
                    if (line.starts_with("link: ") || line.starts_with("received: ")) continue;
                    // a paragraph seen in part (listed with … where it goes on out of view) may
                    // say what another says too: only lines listed whole are placed
                    if (line.find("\u2026") != std::string::npos) continue;
                    const auto drawn = web->rectOfLine(line);
                    if (!drawn || seenShare(v, v.convertRectToView(*drawn, nullptr)) <= 0)
                        faults.push_back("the web page lists \"" + shortened(line) + "\", which is not seen in its view");
                }
                continue;
            }
            if (const DrawnText words = v.drawnText(); !words.empty()) {
                if (e.text != v.dumpText()) continue;  // listed as cut
                const Point o = v.convertPointToView(Point{0, 0}, nullptr);
                const DrawnText drawn = words.offset(o.x, o.y);
                bool cut = drawn.linesLeftOut;
                double leastSeen = 1;
                for (const auto& line : drawn.lines)
                    for (const auto& g : line.glyphs) {
                        const double w = g.maxX - g.minX;
                        const Rect middle(g.minX + w / 4, line.rect.minY(), std::max(w / 2, 0.01), line.rect.height());
                        cut = cut || g.ellipsis || middle.minX() < drawn.clip.minX() - kSlack ||
                              middle.maxX() > drawn.clip.maxX() + kSlack || middle.maxY() > drawn.clip.maxY() + kSlack;
                        leastSeen = std::min(leastSeen, seenShare(v, middle));
                    }
                if (cut) faults.push_back("the text screen lists \"" + shortened(e.text) + "\" whole, but it is drawn cut");
                else if (leastSeen < 0.4)
                    faults.push_back("the text screen lists \"" + shortened(e.text) + "\" whole, but only " +
                                     std::to_string(std::lround(leastSeen * 100)) + "% of a character of it is seen");
            } else if (v.isAimedAt()) {
                if (e.text.ends_with(Driver::kPartlyHidden)) continue;
                const auto title = v.titleRect();
                const Rect t = v.convertRectToView(title ? *title : v.bounds(), nullptr);
                const Rect band(t.minX() + 2, t.minY() + t.height() / 4, std::max(0.0, t.width() - 4), t.height() / 2);
                if (band.isEmpty()) continue;
                if (seenShare(v, band) < 0.95)
                    faults.push_back("the text screen lists " + shortened(e.text) + " as wholly seen, but its title " +
                                     describe(t) + " is partly hidden");
            }
        }
        return faults;
    }

private:
    // How much of `r` (window coordinates, drawn by `v`) is seen, from 0 to 1.
    double seenShare(const View& v, const Rect& r) const {
        if (r.isEmpty()) return 0;
        Rect in = r.intersection(m_screen).intersection(clipBelow(v, nullptr));
        if (v.clipsSubviews()) in = in.intersection(v.convertRectToView(v.bounds(), nullptr));
        if (in.isEmpty()) return 0;
        std::vector<Rect> left{in};
        auto takeAway = [&](const Rect& cut) {
            std::vector<Rect> next;
            for (const Rect& p : left) {
                const Rect i = p.intersection(cut);
                if (i.isEmpty()) {
                    next.push_back(p);
                    continue;
                }
                for (const Rect& part : {Rect(p.minX(), p.minY(), p.width(), i.minY() - p.minY()),
                                         Rect(p.minX(), i.maxY(), p.width(), p.maxY() - i.maxY()),
                                         Rect(p.minX(), i.minY(), i.minX() - p.minX(), i.height()),
                                         Rect(i.maxX(), i.minY(), p.maxX() - i.maxX(), i.height())})
                    if (!part.isEmpty()) next.push_back(part);
            }
            left = std::move(next);
        };
        for (const auto& c : m_driver.coveredParts(v, in)) takeAway(c.part);
        if (m_keyboard && behindKeyboard(v)) takeAway(*m_keyboard);
        double area = 0;
        for (const Rect& p : left) area += p.width() * p.height();
        return area / (r.width() * r.height());
    }

    // On the window's view that holds the edited field, or one behind it.
    bool behindKeyboard(const View& v) const {
        if (!m_holder) return false;
        auto keys = Keyboard::view();
        if (keys && (&v == keys.get() || v.isDescendantOf(keys.get()))) return false;
        const auto& subs = m_window->subviews();
        const auto holderAt = std::find(subs.begin(), subs.end(), m_holder);
        for (auto it = subs.begin(); it != subs.end() && it <= holderAt; ++it)
            if (&v == it->get() || v.isDescendantOf(it->get())) return true;
        return false;
    }

    const Driver& m_driver;
    Rect m_screen;
    std::optional<Rect> m_keyboard;
    std::shared_ptr<View> m_holder;
    std::shared_ptr<Window> m_window;
};

bool sheetUp() { return !ActionSheet::visibleSheets().empty(); }

// Takes away the sheets and alerts a check opened, when the step that closes them cannot.
void closeOverlays(qy::phone::Session& session) {
    for (auto& sheet : ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    for (int i = 0; i < 3 && session.driver().hasAlert(); ++i)
        if (!session.driver().tapAlertButton("取消") && !session.driver().tapAlertButton("确定")) break;
    session.settle();
}

void endEditing(qy::phone::Session& session) {
    if (auto edited = Keyboard::editedView()) {
        if (auto ac = std::dynamic_pointer_cast<AutocompleteTextField>(edited)) ac->closeAutoCompleteTable();
        edited->resignFirstResponder();
    }
    session.settle();
}

// The fields of the screen a person can type into: text fields and editable text views.
std::vector<std::shared_ptr<View>> editableFields(const Driver& driver) {
    std::vector<std::shared_ptr<View>> fields;
    for (auto& v : driver.visibleViews()) {
        auto f = std::dynamic_pointer_cast<TextField>(v);
        if ((f && f->isEnabled() && v->isUserInteractionEnabled()) || (isEditableTextView(*v) && v->isUserInteractionEnabled()))
            fields.push_back(v);
    }
    return fields;
}

// What a finger's drags starting on a scroll view do, from where it stands to its far end
// (down, or across for one that only scrolls across), `look` after each: a table's last row
// must come whole into view, clear of the bars, of what clips the table and of what is drawn
// in front of it. Empty when it does; the drags are undone after.
std::string dragToEnd(qy::phone::Session& session, Window& window, const std::shared_ptr<View>& pageView,
                      ScrollView& sv, const std::function<void()>& look) {
    auto* table = dynamic_cast<TableView*>(&sv);
    std::optional<IndexPath> last;
    if (table) {
        int section = table->numberOfSections() - 1;
        while (section >= 0 && table->numberOfRowsInSection(section) == 0) --section;
        if (section >= 0) last = IndexPath{section, table->numberOfRowsInSection(section) - 1};
    }
    const bool across = !table && sv.contentSize().width - sv.bounds().width() > kSlack &&
                        sv.contentSize().width - sv.bounds().width() > sv.contentSize().height - sv.bounds().height();
    if (!last && !across && sv.contentSize().height <= sv.bounds().height() + kSlack) return "";
    const Rect screen = Screen::main().bounds();
    std::vector<std::pair<std::shared_ptr<ScrollView>, Point>> offsets;
    for (auto p = sv.shared_from_this(); p; p = p->superview())
        if (auto s = std::dynamic_pointer_cast<ScrollView>(p)) offsets.emplace_back(s, s->contentOffset());
    std::string fault;
    Point before{0, 0};
    for (int drag = 0;; ++drag) {
        const Rect area = AreaCheck::contentArea(*pageView, screen).rect();
        const Rect frame = sv.convertRectToView(sv.bounds(), nullptr);
        const Rect seen = area.intersection(clipBelow(sv, nullptr)).intersection(frame);
        Point at = sv.convertPointToView(Point{0, 0}, nullptr);  // where the content stands
        if (last) {
            const Rect row = table->rectForRow(*last);
            const Rect r(frame.x() + row.x() - sv.contentOffset().x, frame.y() + row.y() - sv.contentOffset().y,
                         row.width(), row.height());
            bool covered = false;
            if (auto cell = table->cellForRow(*last); cell && cell->superview())
                for (const auto& c : session.driver().coveredParts(*cell, r))
                    covered = covered || (c.part.width() >= 3 && c.part.height() >= 3);
            if (inside(r, seen) && !covered) break;
            if (drag > 0 && std::abs(at.y - before.y) < kSlack) {
                fault = "last row " + std::to_string(last->section) + "." + std::to_string(last->row) + " of " +
                        std::to_string(last->row + 1) + " stops at " + describe(r) + (covered ? " covered" : "") +
                        ", drags on the list move it no further (seen " + describe(seen) + ")";
                break;
            }
        } else if (drag > 0 && std::abs(at.x - before.x) < kSlack && std::abs(at.y - before.y) < kSlack) {
            break;
        }
        if (drag >= 200 || seen.height() < 8 || seen.width() < 8) {
            if (last) fault = "last row not brought into view by drags on the list (seen " + describe(seen) + ")";
            break;
        }
        before = at;
        const Point from{seen.midX(), seen.midY()};
        const Point to = across ? Point{from.x - seen.width() * 0.6, from.y} : Point{from.x, from.y - seen.height() * 0.6};
        GestureRecognizer::deliverPan(window.shared_from_this(), from, to, 4);
        session.settle();
        if (look) look();
    }
    for (auto& [s, offset] : offsets) s->setContentOffset(offset);
    session.settle();
    return fault;
}

// The tour, then every page `open` lists, on one device; what a person cannot see whole, one
// line each (and why the tour stopped, when it did). With `longLists`, the stand-in's lists and
// the favourites are long, and every table is dragged to its last row.
std::string walkEveryPage(const std::string& device, bool longLists) {
    const auto steps = tourSteps();
    if (steps.empty()) return "bench/tour.txt not found";
    const std::string home = qy::testing::makeScratchFolder("qingyu-area");
    if (home.empty()) return "no scratch folder";
    std::vector<std::string> faults;
    std::set<std::string> seen;  // one report per fault and page
    std::set<std::string> edited, dragged;  // pages whose fields were edited, tables dragged
    {
        qy::phone::Session session;
        qy::phone::Options options;
        options.home = home;
        options.device = device;
        if (longLists) options.longLists = kLongList;
        std::string error;
        if (!session.start(options, true, error)) return "the session did not start: " + error;
        auto& driver = session.driver();
        if (longLists) {
            // long search histories: what the line and station fields suggest
            qy::SearchHistory lines("linename.out"), stations("stationname.out");
            for (size_t i = 1; lines.snapshot()->size() < kLongList; ++i)
                if (std::to_string(i).find('1') != std::string::npos) lines.add(std::to_string(i) + "路");
            for (size_t i = 1; i <= kLongList; ++i) stations.add("长线" + std::to_string(i) + "站");
            session.settle();
        }
        auto report = [&](const std::string& where, const std::string& f, const std::string& step) {
            if (seen.insert(where + ": " + f).second) faults.push_back(where + ": " + f + "   after `" + step + "`");
        };
        // what each page showed when first looked at
        std::vector<std::pair<std::weak_ptr<ViewController>, std::set<const View*>>> firstShown;
        auto shownAtFirst = [&](const std::shared_ptr<ViewController>& page) -> const std::set<const View*>* {
            if (!page || !page->isViewLoaded()) return nullptr;
            firstShown.erase(std::remove_if(firstShown.begin(), firstShown.end(), [](auto& e) { return e.first.expired(); }),
                             firstShown.end());
            for (auto& [p, views] : firstShown)
                if (p.lock() == page) return &views;
            std::set<const View*> views;
            // below the bars of what holds the page
            std::shared_ptr<View> top = page->view();
            while (top->superview() && !std::dynamic_pointer_cast<Window>(top->superview())) top = top->superview();
            const Rect area = AreaCheck::contentArea(*top, Screen::main().bounds()).rect();
            std::function<void(const std::shared_ptr<View>&)> note = [&](const std::shared_ptr<View>& v) {
                if (v->isHidden() || v->alpha() < 0.01) return;
                if (v->convertRectToView(v->bounds(), nullptr).intersects(area)) views.insert(v.get());
                for (auto& sub : v->subviews()) note(sub);
            };
            note(page->view());
            firstShown.emplace_back(page, std::move(views));
            return &firstShown.back().second;
        };
        auto look = [&](const std::string& step) {
            auto window = driver.window();
            if (!window) return;
            auto page = driver.frontPage();
            std::string where = page ? page->className() : std::string("(no page)");
            const auto* first = shownAtFirst(page);
            auto shownFirst = [first](const View& v) { return !first || first->count(&v) > 0; };
            for (const auto& f :
                 AreaCheck(driver, *window, page && page->isViewLoaded() ? page->view() : nullptr, shownFirst).run())
                report(where, f, step);
            for (const auto& f : DrawnTextCheck(driver, *window).run()) report(where, f, step);
            for (const auto& f : ListedAsDrawn(driver).run()) report(where, f, step);
        };
        // each field of the page in front edited in turn (its text given back after), with a
        // text that brings suggestions where the field offers them
        auto editFields = [&](const std::string& step) {
            auto page = driver.frontPage();
            if (!page || !page->isViewLoaded() || driver.hasAlert() || Keyboard::editedView()) return;
            std::vector<std::pair<std::shared_ptr<ScrollView>, Point>> offsets;  // put back after
            std::function<void(const std::shared_ptr<View>&)> note = [&](const std::shared_ptr<View>& v) {
                if (auto sv = std::dynamic_pointer_cast<ScrollView>(v)) offsets.emplace_back(sv, sv->contentOffset());
                for (auto& sub : v->subviews()) note(sub);
            };
            note(page->view());
            for (auto& field : editableFields(driver)) {
                if (!driver.isVisible(field) || driver.frontPage() != page) continue;
                auto textField = std::dynamic_pointer_cast<TextField>(field);
                auto textView = std::dynamic_pointer_cast<TextView>(field);
                const std::string text = textField ? textField->text() : textView ? textView->text() : std::string();
                const std::string placeholder = textField ? textField->placeholder() : std::string();
                const std::string key = page->className() + " {" + (placeholder.empty() ? field->className() : placeholder) + "}";
                if (edited.count(key)) continue;
                const std::string name = !Driver::textOf(*field).empty() ? Driver::textOf(*field)
                                         : !placeholder.empty()           ? placeholder
                                                                          : field->className();
                const std::string how = step + "`, then editing {" + name + "}";
                if (!driver.tap(field)) continue;  // out of a finger's reach: judged where it lies
                session.settle();
                if (driver.hasAlert()) {  // a field that opens a sheet or an alert
                    look(how);
                    closeOverlays(session);
                    continue;
                }
                if (!field->isFirstResponder()) continue;
                look(how);
                auto ac = std::dynamic_pointer_cast<AutocompleteTextField>(field);
                if (!ac) edited.insert(key);
                if (ac) {
                    for (const char* probe : {"站", "1", "路"}) {
                        driver.replaceText(field, probe);
                        session.settle();
                        auto table = ac->autoCompleteTable();
                        if (table && driver.isVisible(table) && table->numberOfRowsInSection(0) > 0) break;
                    }
                    // a field whose suggestions come once the page has its data is tried again later
                    if (auto table = ac->autoCompleteTable(); table && driver.isVisible(table)) {
                        edited.insert(key);
                        look(how + " with suggestions");
                    }
                }
                endEditing(session);
                if (textField) textField->setText(text);
                if (textView) textView->setText(text);
                for (auto& [sv, offset] : offsets) sv->setContentOffset(offset);
                session.settle();
            }
        };
        // each scroll view of the page dragged to its end once, looked at on the way
        auto dragThrough = [&](const std::string& step) {
            auto page = driver.frontPage();
            auto window = driver.window();
            if (!page || !page->isViewLoaded() || !window || driver.hasAlert() || Keyboard::editedView()) return;
            std::vector<std::shared_ptr<ScrollView>> views;
            std::function<void(const std::shared_ptr<View>&)> find = [&](const std::shared_ptr<View>& v) {
                if (v->isHidden() || v->alpha() < 0.01) return;
                // a paged one turns the page's own pages (tabs above it follow): judged where it stands
                if (auto sv = std::dynamic_pointer_cast<ScrollView>(v); sv && !sv->isPagingEnabled() &&
                                                                         !std::dynamic_pointer_cast<AutocompleteSuggestionTable>(v) &&
                                                                         driver.isVisible(v))
                    views.push_back(sv);
                for (auto& sub : v->subviews()) find(sub);
            };
            find(page->view());
            int index = 0;
            for (auto& sv : views) {
                // once a page (a line page stands for each line it shows) and scroll view
                std::ostringstream name;
                name << page->className() << "@" << page.get() << " " << sv->className() << " #" << index++ << " "
                     << std::lround(sv->contentSize().width) << "x" << std::lround(sv->contentSize().height);
                if (!dragged.insert(name.str()).second || !driver.isVisible(sv)) continue;
                const std::string how = step + "`, then drags on " + sv->className() + " #" + std::to_string(index - 1);
                const std::string f = dragToEnd(session, *window, page->view(), *sv, [&] { look(how); });
                if (!f.empty()) report(page->className(), sv->className() + " #" + std::to_string(index - 1) + ": " + f, step);
            }
        };
        // long favourites, once the tour keeps a line and a station
        bool favouritesLong = false;
        auto lengthenFavourites = [&] {
            if (!longLists || favouritesLong) return;
            auto lines = qy::ScData::readToArray(qy::ScData::kLineFile);
            auto stations = qy::ScData::readToArray(qy::ScData::kStationFile);
            if (lines.count() == 0 || stations.count() == 0) return;
            favouritesLong = true;
            platform::Value moreLines = platform::Value::array(), moreStations = platform::Value::array();
            for (size_t i = 0; i < kLongList; ++i) {
                moreLines.append(lines[i % lines.count()].deepCopy());
                moreStations.append(stations[i % stations.count()]);
            }
            qy::ScData::writeToPlist(qy::ScData::kLineFile, moreLines, [](bool) {});
            qy::ScData::writeToPlist(qy::ScData::kStationFile, moreStations, [](bool) {});
            session.settle();
        };
        // a sheet the tour opened, opened again with the keyboard up once the tour closed it
        std::string sheetOpener;
        std::shared_ptr<ViewController> sheetPage;
        auto sheetAgainWithKeyboard = [&](const std::string& closer) {
            auto page = driver.frontPage();
            if (page != sheetPage) return;
            auto fields = editableFields(driver);
            if (fields.empty() || !driver.tap(fields.front())) return;
            session.settle();
            if (!Keyboard::frame() || driver.hasAlert()) return closeOverlays(session), endEditing(session);
            if (session.execute(sheetOpener).ok && sheetUp())
                look(sheetOpener + "` with the keyboard up (after a tap on " + fields.front()->className() + " " +
                     Driver::textOf(*fields.front()) + ")");
            if (sheetUp() && !session.execute(closer).ok) closeOverlays(session);
            if (sheetUp()) closeOverlays(session);
            endEditing(session);
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            const bool sheetBefore = sheetUp();
            auto r = session.execute(steps[i]);
            if (!r.ok) {
                faults.push_back("the tour stopped at line " + std::to_string(i + 1) + ": " + steps[i] + ": " + r.message +
                                 "\n" + session.screen());
                break;
            }
            look(steps[i]);
            if (!sheetBefore && sheetUp()) {
                sheetOpener = steps[i];
                sheetPage = driver.frontPage();
            } else if (sheetBefore && !sheetUp() && !sheetOpener.empty()) {
                sheetAgainWithKeyboard(steps[i]);
                sheetOpener.clear();
                sheetPage.reset();
            }
            if (!sheetUp()) {
                editFields(steps[i]);
                dragThrough(steps[i]);
            }
            lengthenFavourites();
        }
        // every page `open` lists, opened on its own
        for (const auto& name : qy::phone::Session::pageClassNames()) {
            auto r = session.execute("open " + name);
            if (!r.ok) continue;
            look("open " + name);
            if (!sheetUp()) {
                editFields("open " + name);
                dragThrough("open " + name);
            }
            closeOverlays(session);
            auto nav = driver.frontNavigationController();
            if (nav && nav->viewControllers().size() > 1) nav->popToRootViewController(false);
            session.settle();
        }
    }
    fs::remove_all(home);
    std::string report;
    for (const auto& f : faults) report += "\n  " + f;
    return report;
}

// Each device in a process of its own: the app keeps process-wide state (a session's logins
// and caches) that a second session in the same process would start from.
std::string inChildProcess(const std::function<std::string()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        const std::string out = work();
        for (size_t at = 0; at < out.size();) {
            ssize_t n = write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\n  the walk ended abnormally (status " + std::to_string(status) + ")";
    return out;
}

class PageAreaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PageAreaTest, NothingUnderABarOrOffTheScreen) {
    const std::string device = GetParam();
    const std::string faults = inChildProcess([&] { return walkEveryPage(device, false); });
    EXPECT_TRUE(faults.empty()) << "things a person cannot see whole:" << faults;
}

TEST_P(PageAreaTest, LongListsComeIntoViewByDrags) {
    const std::string device = GetParam();
    const std::string faults = inChildProcess([&] { return walkEveryPage(device, true); });
    EXPECT_TRUE(faults.empty()) << "things a person cannot see whole, with long lists:" << faults;
}

INSTANTIATE_TEST_SUITE_P(Devices, PageAreaTest,
                         ::testing::Values("320x480@2,6.1", "320x480@2,7.1", "320x568@2,6.1", "320x568@2,7.1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return n;
                         });

}  // namespace
