#include "platform/view/Driver.h"

#include "platform/draw/Image.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/AlertController.h"
#include "platform/view/AlertView.h"
#include "platform/view/Button.h"
#include "platform/view/Control.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/PickerView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Stepper.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBar.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/TableView.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"
#include "platform/view/WebView.h"
#include "platform/view/Window.h"

namespace platform {

namespace {

bool shows(const View& v) { return !v.isHidden() && v.presentationAlpha() > 0.01; }

// Half a fingertip: a part of a control this tall and wide (or half of it) can be aimed at.
constexpr double kAimable = 22;

// Visible views of a subtree, front to back (a view before its subviews, front subviews
// first). clip: the part of the window the subtree may show in.
void collect(const std::shared_ptr<View>& v, Rect clip, std::vector<std::shared_ptr<View>>& out) {
    if (!shows(*v)) return;
    Rect r = v->convertRectToView(v->bounds(), nullptr);
    if (r.intersects(clip)) out.push_back(v);
    // a button's label or a field's inner views are parts of it, not things to find
    if (v->subviewsAreParts()) return;
    Rect inner = v->clipsSubviews() ? r.intersection(clip) : clip;
    if (inner.isEmpty()) return;
    auto subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(*it, inner, out);
}

// What the run loop's display pass does before a person looks: pending layout.
void layoutPass(const std::shared_ptr<Window>& win) {
    if (win) win->layoutIfNeeded();
}

// Whether a touch that hit `hit` reached `target`: on it or inside it, or it passed through
// a target that takes no touches to what holds it, with nothing in between refusing.
// A view that takes no touches (a label in a row) lets a finger through to what lies behind
// it, such as the row's content view: the tap reaches the row as long as what was hit is drawn
// behind the view, not over it.
bool drawnBehind(const std::shared_ptr<View>& hit, const std::shared_ptr<View>& target) {
    if (target->isUserInteractionEnabled()) return false;
    std::shared_ptr<View> child = target;
    for (auto parent = target->superview(); parent; child = parent, parent = parent->superview()) {
        if (!hit->isDescendantOf(parent.get())) continue;
        const auto subs = parent->subviews();
        const auto targetAt = std::find(subs.begin(), subs.end(), child);
        const auto hitAt = std::find_if(subs.begin(), subs.end(), [&](const auto& v) { return hit->isDescendantOf(v.get()); });
        if (hitAt == subs.end() || hitAt >= targetAt) return false;
        for (auto v = child->superview(); v; v = v->superview())
            if (!v->isUserInteractionEnabled()) return false;
        return true;
    }
    return false;
}

bool reaches(const std::shared_ptr<View>& hit, const std::shared_ptr<View>& target) {
    if (!hit || !target) return false;
    if (hit == target || hit->isDescendantOf(target.get())) return true;
    if (!target->isDescendantOf(hit.get())) return drawnBehind(hit, target);
    for (auto v = target->superview(); v && v != hit; v = v->superview())
        if (!v->isUserInteractionEnabled()) return false;
    return true;
}

// Overlays: an alert, a sheet's dimmer, an alert controller's view.
bool isOverlay(const std::shared_ptr<View>& v) {
    if (std::dynamic_pointer_cast<AlertView>(v)) return true;
    for (auto& s : v->subviews())
        if (std::dynamic_pointer_cast<ActionSheet>(s)) return true;
    for (auto& ac : AlertController::visibleAlertControllers())
        if (ac->view() == v) return true;
    return false;
}

struct Entry {
    Rect rect;
    std::string text;
    const View* view = nullptr;
    Rect seen;            // the part of rect not clipped away
    bool covers = false;  // an opaque fill: what lies behind it within `seen` is not seen
    Rect drawsIn;         // where what it draws may show (what clips it, and itself if it clips)
    std::shared_ptr<View> owner;
};

// In drawing order (a view before its subviews, back subviews first).
void dumpEntries(const std::shared_ptr<View>& v, Rect clip, std::vector<Entry>& out) {
    if (!shows(*v)) return;
    Rect r = v->convertRectToView(v->bounds(), nullptr);
    if (r.intersects(clip)) {
        std::string t = v->screenLine();
        bool covers = Driver::coversBehind(*v);
        if (!t.empty() || covers)
            out.push_back({r, std::move(t), v.get(), r.intersection(clip), covers,
                           v->clipsSubviews() ? r.intersection(clip) : clip, v});
    }
    if (!v->dumpsSubviews()) return;
    Rect inner = v->clipsSubviews() ? r.intersection(clip) : clip;
    if (inner.isEmpty()) return;
    for (auto& s : v->subviews()) dumpEntries(s, inner, out);
}

bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// What is left of rectangles once `cut` is taken away (up to four pieces for each it crosses).
std::vector<Rect> subtract(const std::vector<Rect>& pieces, const Rect& cut) {
    std::vector<Rect> out;
    for (const Rect& p : pieces) {
        const Rect i = p.intersection(cut);
        if (i.isEmpty()) {
            out.push_back(p);
            continue;
        }
        const Rect parts[] = {Rect(p.minX(), p.minY(), p.width(), i.minY() - p.minY()),
                              Rect(p.minX(), i.maxY(), p.width(), p.maxY() - i.maxY()),
                              Rect(p.minX(), i.minY(), i.minX() - p.minX(), i.height()),
                              Rect(i.maxX(), i.minY(), p.maxX() - i.maxX(), i.height())};
        for (const Rect& part : parts)
            if (part.width() > 0.5 && part.height() > 0.5) out.push_back(part);
    }
    return out;
}

Rect bounding(const std::vector<Rect>& pieces) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Rect& p : pieces) {
        x0 = std::min(x0, p.minX()), y0 = std::min(y0, p.minY());
        x1 = std::max(x1, p.maxX()), y1 = std::max(y1, p.maxY());
    }
    return pieces.empty() ? Rect() : Rect(x0, y0, x1 - x0, y1 - y0);
}

// Where a control's title lies must show whole for it to be listed as it is: the middle half
// of the title's height, across its width (a point given at the ends for rounding).
Rect titleBand(const Rect& title) {
    return Rect(title.minX() + 1, title.minY() + title.height() / 4, std::max(0.0, title.width() - 2), title.height() / 2);
}

// The renderer's rule for what a person sees: a view shows where it is not clipped away and no
// opaque view drawn after it (not inside it) lies. A text (or a page control's dots) is listed
// as its drawn lines as they are seen, with … where they are cut; a control or a map marker
// whose title is not wholly seen is marked as partly hidden; what shows nothing of itself is
// left out, and the fills themselves, which say nothing, go too. Each entry's rect becomes the part of it seen, so it sits on the line of the
// screen where it is seen.
void readAsSeen(std::vector<Entry>& entries, std::vector<size_t>& tags) {
    std::vector<Entry> kept;
    std::vector<size_t> keptTags;
    // only the entries that cover can hide another: a screen of thousands of markers, of which
    // few cover, stays linear
    std::vector<size_t> covering;
    for (size_t j = 0; j < entries.size(); ++j)
        if (entries[j].covers) covering.push_back(j);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].text.empty()) continue;
        Entry e = std::move(entries[i]);
        std::vector<Rect> covers;
        for (auto j = std::upper_bound(covering.begin(), covering.end(), i); j != covering.end(); ++j) {
            const Entry& f = entries[*j];
            if (!f.view->isDescendantOf(e.view) && !e.view->isDescendantOf(f.view) && f.view != e.view &&
                f.seen.intersects(e.seen))
                covers.push_back(f.seen);
        }
        std::vector<Rect> left{e.seen};
        for (const Rect& c : covers) left = subtract(left, c);
        std::erase_if(left, [](const Rect& r) { return r.width() < 1 || r.height() < 1; });
        if (left.empty()) continue;
        auto shows = [&](const Rect& r) {
            if (!within(r, e.drawsIn.inset(-0.5, -0.5))) return false;
            return std::none_of(covers.begin(), covers.end(), [&](const Rect& c) {
                const Rect x = c.intersection(r);
                return x.width() > 0.5 && x.height() > 0.5;
            });
        };
        auto seenShare = [&](const Rect& r) {
            const Rect in = r.intersection(e.drawsIn);
            if (in.isEmpty() || r.isEmpty()) return 0.0;
            std::vector<Rect> parts{in};
            for (const Rect& c : covers) parts = subtract(parts, c);
            double area = 0;
            for (const Rect& p : parts) area += p.width() * p.height();
            return area / (r.width() * r.height());
        };
        const View& v = *e.view;
        // what it draws is read as drawn; marks its entry adds after it (" (disabled)") stay
        if (DrawnText drawn = v.drawnText(); !drawn.empty() && e.text.starts_with(v.dumpText())) {
            const Point o = v.convertPointToView(Point{0, 0}, nullptr);
            const ReadText read = readDrawnText(drawn.offset(o.x, o.y), seenShare);
            if (!read.any) continue;
            e.text = read.text + e.text.substr(v.dumpText().size());
        } else if (v.isAimedAt()) {
            const auto title = v.titleRect();
            if (!shows(titleBand(title ? v.convertRectToView(*title, nullptr) : e.rect)))
                e.text += Driver::kPartlyHidden;
        }
        e.rect = bounding(left);
        kept.push_back(std::move(e));
        keptTags.push_back(tags[i]);
    }
    entries = std::move(kept);
    tags = std::move(keptTags);
}

// Top to bottom; things whose middle lies within the first one's height share its line.
std::vector<std::string> toLines(std::vector<Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (std::lround(a.rect.y()) != std::lround(b.rect.y())) return a.rect.y() < b.rect.y();
        return a.rect.x() < b.rect.x();
    });
    std::vector<std::string> lines;
    std::vector<Entry> line;
    auto flush = [&] {
        if (line.empty()) return;
        std::stable_sort(line.begin(), line.end(), [](const Entry& a, const Entry& b) { return a.rect.x() < b.rect.x(); });
        std::string s;
        for (auto& e : line) s += (s.empty() ? "" : "  ") + e.text;
        lines.push_back(s);
        line.clear();
    };
    for (auto& e : entries) {
        if (!line.empty()) {
            const Rect& first = line.front().rect;
            double mid = e.rect.midY();
            // one row: each one's middle lies within the other (a full-screen background is a
            // row of its own, not the row of everything in front of it)
            bool sameLine = first.height() > 0 && mid >= first.minY() && mid < first.maxY() &&
                            first.midY() >= e.rect.minY() && first.midY() < e.rect.maxY() &&
                            e.text.find('\n') == std::string::npos && line.front().text.find('\n') == std::string::npos;
            if (!sameLine) flush();
        }
        line.push_back(e);
    }
    flush();
    return lines;
}

// v or the nearest view holding it that is a T.
template <class T>
std::shared_ptr<T> nearestOf(std::shared_ptr<View> v) {
    for (; v; v = v->superview())
        if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
}

// The window's subview that holds v (v itself when it is one); none outside the window.
std::shared_ptr<View> windowChild(const std::shared_ptr<Window>& win, std::shared_ptr<View> v) {
    for (; v; v = v->superview())
        if (v->superview() == win) return v;
    return nullptr;
}

long indexIn(const std::shared_ptr<Window>& win, const std::shared_ptr<View>& child) {
    const auto& subs = win->subviews();
    auto at = std::find(subs.begin(), subs.end(), child);
    return at == subs.end() ? -1 : long(at - subs.begin());
}

// Whether the keyboard stands in front of v: v is on the view holding the edited field or
// on one behind it.
bool underKeyboard(const std::shared_ptr<Window>& win, const std::shared_ptr<View>& v) {
    auto holder = Keyboard::holder();
    auto top = windowChild(win, v);
    return holder && top && indexIn(win, top) <= indexIn(win, holder);
}

std::shared_ptr<AlertController> controllerOf(const std::shared_ptr<View>& v);

// What a person calls the overlay in front ("alert" or "sheet").
std::string overlayName(const std::shared_ptr<View>& v) {
    if (std::dynamic_pointer_cast<AlertView>(v)) return "alert";
    if (auto ac = controllerOf(v)) return ac->preferredStyle() == AlertControllerStyle::Alert ? "alert" : "sheet";
    return "sheet";
}

}  // namespace

std::shared_ptr<Window> Driver::window() const { return Window::keyWindow(); }

std::pair<std::shared_ptr<View>, std::shared_ptr<View>> Driver::touchAt(Point p) const {
    auto win = window();
    if (!win) return {};
    auto hit = win->hitTest(p);
    auto keyboard = Keyboard::view();
    if (keyboard && keyboard->pointInside(p) && (!hit || hit == win || underKeyboard(win, hit)))
        return {keyboard->hitTest(p), keyboard};
    return {hit, win};
}

bool Driver::touchReaches(Point p, const std::shared_ptr<View>& view) {
    auto win = window();
    auto [hit, root] = touchAt(p);
    if (reaches(hit, view)) return true;
    if (hit && hit->isDescendantOf(Keyboard::view().get())) m_whyNot = "lies under the keyboard";
    else if (auto top = windowChild(win, hit); top && isOverlay(top) && !view->isDescendantOf(top.get()))
        m_whyNot = "cannot be reached: an " + overlayName(top) + " is in front";
    else if (nearestOf<NavigationBar>(hit)) m_whyNot = "lies under the navigation bar";
    else if (nearestOf<TabBar>(hit)) m_whyNot = "lies under the tab bar";
    else if (hit && !hit->screenLine().empty()) m_whyNot = "lies under " + hit->screenLine();
    else m_whyNot = "cannot be reached: something else is in front";
    return false;
}

std::optional<Point> Driver::fingerPoint(const std::shared_ptr<View>& view) {
    auto win = window();
    if (!win || !isVisible(view)) return std::nullopt;
    Rect r = view->convertRectToView(view->bounds(), nullptr);
    // the middle of the part of the view in sight: inside the window and what clips it, and
    // not under the keyboard
    Rect seen = r.intersection(win->bounds());
    for (auto p = view->superview(); p; p = p->superview())
        if (p->clipsSubviews()) seen = seen.intersection(p->convertRectToView(p->bounds(), nullptr));
    if (auto keyboard = Keyboard::frame(); keyboard && underKeyboard(win, view)) {
        seen = seen.intersection(Rect(0, 0, win->bounds().width(), keyboard->minY()));
        if (seen.isEmpty()) {
            m_whyNot = "lies under the keyboard";
            return std::nullopt;
        }
    }
    Point p{seen.midX(), seen.midY()};
    // what is drawn in front of it takes its part away: the finger aims at the largest part left
    std::vector<Rect> left{seen};
    std::shared_ptr<View> inFront;
    for (const auto& c : coveredParts(*view, seen)) {
        left = subtract(left, c.part);
        if (!inFront || nearestOf<NavigationBar>(c.view) || nearestOf<TabBar>(c.view)) inFront = c.view;
    }
    std::erase_if(left, [](const Rect& x) { return x.width() < 1 || x.height() < 1; });
    if (!left.empty()) {
        const Rect aim = *std::max_element(left.begin(), left.end(), [](const Rect& a, const Rect& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        p = Point{aim.midX(), aim.midY()};
        if (!touchReaches(p, view)) return std::nullopt;
        // a control of which only a sliver shows cannot be aimed at: a person sees it is there
        // but not what it says
        const bool partly = aim.width() < r.width() - 1 || aim.height() < r.height() - 1;
        const bool sliver = aim.width() < std::min(kAimable, r.width() / 2) || aim.height() < std::min(kAimable, r.height() / 2);
        if (partly && sliver && view->isAimedAt()) {
            const auto keyboard = Keyboard::frame();
            const bool byKeyboard = keyboard && underKeyboard(win, view) && r.maxY() > keyboard->minY();
            std::string where = "out of view";
            if (byKeyboard) where = "under the keyboard";
            else if (inFront && nearestOf<NavigationBar>(inFront)) where = "under the navigation bar";
            else if (inFront && nearestOf<TabBar>(inFront)) where = "under the tab bar";
            else if (inFront && !inFront->screenLine().empty()) where = "under " + inFront->screenLine();
            else if (inFront) where = "under what is drawn in front of it";
            m_whyNot = "is partly hidden " + where + ": too little of it shows to aim at";
            return std::nullopt;
        }
    }
    if (!touchReaches(p, view)) return std::nullopt;
    return p;
}

std::string Driver::textOf(const View& v) { return v.shownText(); }

// A fill nothing shows through: an opaque background on a view that is fully opaque, as are
// all that hold it.
bool Driver::coversBehind(const View& v) {
    const Color& fill = v.backgroundColor();
    if (fill.a < 1 && !fill.pattern) return false;
    for (const View* p = &v; p; p = p->superview().get())
        if (p->presentationAlpha() < 0.999) return false;
    return true;
}

namespace {
// In drawing order, as the renderer draws (every subview, clipped where a view clips).
void collectCovers(const std::shared_ptr<View>& v, Rect clip, const View& target, const Rect& r, bool& passed,
                   std::vector<Driver::Cover>& out) {
    if (!shows(*v)) return;
    if (v.get() == &target) {
        passed = true;
        return;
    }
    Rect rect = v->convertRectToView(v->bounds(), nullptr);
    if (passed && Driver::coversBehind(*v)) {
        Rect part = rect.intersection(clip).intersection(r);
        if (part.width() > 0 && part.height() > 0) out.push_back({v, part});
    }
    Rect inner = v->clipsSubviews() ? rect.intersection(clip) : clip;
    if (inner.isEmpty()) return;
    for (auto& s : v->subviews()) collectCovers(s, inner, target, r, passed, out);
}
}  // namespace

std::vector<Driver::Cover> Driver::coveredParts(const View& view, const Rect& r) const {
    std::vector<Cover> out;
    auto win = window();
    if (!win) return out;
    bool passed = false;
    collectCovers(win, win->bounds(), view, r, passed, out);
    return out;
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
    std::vector<std::shared_ptr<View>> out;
    auto win = window();
    if (!win || !shows(*win)) return out;
    layoutPass(win);
    Rect clip = win->bounds();
    auto subs = win->subviews();
    // the keyboard and its bar stand right in front of the view holding the edited field
    auto keyboard = Keyboard::view();
    auto holder = keyboard ? Keyboard::holder() : nullptr;
    auto add = [&](const std::shared_ptr<View>& v) {
        if (v == holder) collect(keyboard, clip, out);
        collect(v, clip, out);
    };
    // overlays first (front-most first), then the rest front to back
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (isOverlay(*it)) add(*it);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (!isOverlay(*it)) add(*it);
    return out;
}

bool Driver::isVisible(const std::shared_ptr<View>& view) const {
    if (!view) return false;
    auto vs = visibleViews();
    return std::find(vs.begin(), vs.end(), view) != vs.end();
}

std::shared_ptr<View> Driver::findText(const std::string& text, bool contains) const {
    for (auto& v : visibleViews())
        if (v->isCalled(text, contains)) return v;
    return nullptr;
}

std::vector<std::shared_ptr<View>> Driver::findAllText(const std::string& text, bool contains) const {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : visibleViews())
        if (v->isCalled(text, contains)) out.push_back(v);
    return out;
}

std::shared_ptr<View> Driver::findTag(int tag) const {
    for (auto& v : visibleViews())
        if (v->tag() == tag) return v;
    return nullptr;
}

std::shared_ptr<View> Driver::findClass(const std::string& className) const {
    for (auto& v : visibleViews())
        if (v->className() == className) return v;
    return nullptr;
}

std::shared_ptr<View> Driver::findOutlet(const std::string& outlet) const {
    for (auto& v : visibleViews())
        if (v->identifier == outlet) return v;
    return nullptr;
}

bool Driver::tap(const std::shared_ptr<View>& view) {
    auto p = fingerPoint(view);
    if (!p) return false;
    GestureRecognizer::deliverTap(touchAt(*p).second, *p);
    return true;
}

namespace {
// Whether two things sit on one row: each one's middle within the other's height.
bool sameRow(const Rect& a, const Rect& b) {
    return (a.midY() >= b.minY() && a.midY() < b.maxY()) || (b.midY() >= a.minY() && b.midY() < a.maxY());
}

// The visible view nearest to `beside` on its row that `fits` (the top one on screen when none
// is given).
std::shared_ptr<View> viewBeside(const std::vector<std::shared_ptr<View>>& views, const std::shared_ptr<View>& beside,
                                 const std::function<bool(const View&)>& fits) {
    std::shared_ptr<View> best;
    double bestDistance = 0;
    Rect at = beside ? beside->convertRectToView(beside->bounds(), nullptr) : Rect();
    for (auto& v : views) {
        if (v == beside || !fits(*v)) continue;
        Rect r = v->convertRectToView(v->bounds(), nullptr);
        if (beside && !sameRow(r, at)) continue;
        double distance = beside ? std::abs(r.midX() - at.midX()) : r.minY();
        if (!best || distance < bestDistance) best = v, bestDistance = distance;
    }
    return best;
}
}  // namespace

bool Driver::tapPoint(const std::shared_ptr<View>& view, Point local) {
    auto win = window();
    if (!win || !isVisible(view)) return false;
    Point p = view->convertPointToView(local, nullptr);
    if (!win->bounds().contains(p) || !touchReaches(p, view)) return false;
    GestureRecognizer::deliverTap(touchAt(p).second, p);
    return true;
}

bool Driver::tap(const std::string& text) {
    auto views = visibleViews();
    std::vector<std::shared_ptr<View>> all;
    for (auto& v : views)
        // a web page's words are followed as links (`tapLink`), not tapped as a view
        if (v->isCalled(text, false) && !std::dynamic_pointer_cast<WebView>(v)) all.push_back(v);
    // a person told to tap a word taps the button that says it before a label that does
    for (auto& v : all)
        if (std::dynamic_pointer_cast<Control>(v)) return tap(v);
    // a part by its name: "TEXT +" is the "+" of the view beside TEXT (a stepper's half);
    // otherwise the top view with a part of that name (a segment, a stepper's half, a station)
    std::string part = text;
    std::shared_ptr<View> label;
    if (text.size() > 2 && (text.ends_with(" +") || text.ends_with(" -"))) {
        part = text.substr(text.size() - 1);
        label = findText(text.substr(0, text.size() - 2));
        if (!label) return false;
    }
    if (auto v = viewBeside(views, label, [&](const View& v) { return v.pointNamed(part).has_value(); }))
        return tapPoint(v, *v->pointNamed(part));
    if (label) return false;
    if (all.empty()) return false;
    // a label beside a switch names the switch, unless the label acts by itself
    if (all.front()->gestureRecognizers().empty())
        if (auto sw = viewBeside(views, all.front(), [](const View& v) { return v.isNamedByLabelBeside(); }))
            return tap(sw);
    return tap(all.front());
}

bool Driver::tapTag(int tag) { return tap(findTag(tag)); }

bool Driver::tapAt(Point windowPoint) {
    auto win = window();
    if (!win || !win->bounds().contains(windowPoint)) return false;
    return GestureRecognizer::deliverTap(touchAt(windowPoint).second, windowPoint) != nullptr;
}

namespace {
// One code point at a time, as keys are pressed.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

namespace {
// A visible field that takes the keyboard: a text field (enabled) or a text view, made first
// responder. Both pointers empty when it is none of that.
struct Focused {
    std::shared_ptr<TextField> tf;
    std::shared_ptr<TextView> tv;
    explicit operator bool() const { return tf || tv; }
};
Focused focus(const std::shared_ptr<View>& field) {
    Focused f{std::dynamic_pointer_cast<TextField>(field), std::dynamic_pointer_cast<TextView>(field)};
    if (!f || (f.tf && !f.tf->isEnabled())) return {};
    if (!field->isFirstResponder() && !field->becomeFirstResponder()) return {};
    return f;
}
}  // namespace

bool Driver::typeText(const std::shared_ptr<View>& field, const std::string& text, bool asOneReplacement) {
    if (!isVisible(field)) return false;
    Focused focused = focus(field);
    if (!focused) return false;
    auto tf = focused.tf;
    auto tv = focused.tv;
    auto insert = [&](const std::string& s) { return tf ? tf->insertText(s) : tv->insertText(s); };
    if (asOneReplacement) {
        insert(text);
    } else {
        for (auto& ch : characters(text)) insert(ch);
    }
    return true;
}

std::shared_ptr<View> Driver::findField(const std::string& fieldTextOrPlaceholder) const {
    for (auto& v : visibleViews()) {
        if ((std::dynamic_pointer_cast<TextField>(v) || std::dynamic_pointer_cast<TextView>(v)) &&
            v->isCalled(fieldTextOrPlaceholder, false))
            return v;
    }
    // an outlet name works too
    return findOutlet(fieldTextOrPlaceholder);
}

bool Driver::typeText(const std::string& fieldTextOrPlaceholder, const std::string& text) {
    auto v = findField(fieldTextOrPlaceholder);
    return v && typeText(v, text);
}

bool Driver::replaceText(const std::shared_ptr<View>& field, const std::string& text) {
    if (!isVisible(field)) return false;
    Focused focused = focus(field);
    if (!focused) return false;
    auto tf = focused.tf;
    auto tv = focused.tv;
    auto current = [&] { return tf ? tf->text() : tv->text(); };
    // one delete per character; a field that refuses a delete keeps the rest
    for (size_t n = characters(current()).size(); n > 0 && !current().empty(); --n) {
        std::string before = current();
        if (tf ? !tf->deleteBackward() : !tv->deleteBackward()) break;
        if (current() == before) break;
    }
    return typeText(field, text);
}

bool Driver::clearText(const std::shared_ptr<View>& field) {
    auto tf = std::dynamic_pointer_cast<TextField>(field);
    if (!tf || !isVisible(field)) return false;
    if (!tf->isFirstResponder() && !tf->becomeFirstResponder()) return false;
    return tf->clear();
}

bool Driver::pressReturn(const std::shared_ptr<View>& field) {
    auto tf = std::dynamic_pointer_cast<TextField>(field);
    if (!tf || !tf->isFirstResponder()) return false;
    return tf->pressReturn();
}

bool Driver::tapRow(int section, int row) {
    // a field's suggestion table is not a result list: rows are counted in the page's tables
    std::shared_ptr<TableView> suggestions;
    for (auto& v : visibleViews()) {
        auto table = std::dynamic_pointer_cast<TableView>(v);
        if (!table) continue;
        if (!std::dynamic_pointer_cast<AutocompleteSuggestionTable>(table)) return tapRow(table, section, row);
        if (!suggestions) suggestions = table;
    }
    return tapRow(suggestions, section, row);
}

namespace {
// The cell of a row a finger can tap: on screen, as drawn (none for a row scrolled away).
std::shared_ptr<TableViewCell> shownCell(const Driver& driver, const std::shared_ptr<TableView>& table, IndexPath ip) {
    auto cell = table->cellForRow(ip);
    return cell && driver.isVisible(cell) ? cell : nullptr;
}
}  // namespace

bool Driver::tapSuggestion(int row) {
    for (auto& v : visibleViews()) {
        auto field = std::dynamic_pointer_cast<AutocompleteTextField>(v);
        if (!field || !field->isAutoCompleteTableShown() || !isVisible(field->autoCompleteTable())) continue;
        if (row < 0 || row >= field->autoCompleteTable()->numberOfRowsInSection(0)) return false;
        auto cell = shownCell(*this, field->autoCompleteTable(), IndexPath{0, row});
        if (!cell) {
            m_whyNot = "is not in view";
            return false;
        }
        return fingerPoint(cell) && field->selectSuggestion(row);
    }
    return false;
}

bool Driver::tapRow(const std::shared_ptr<TableView>& table, int section, int row) {
    if (!table || !isVisible(table)) return false;
    if (section < 0 || row < 0 || section >= table->numberOfSections() || row >= table->numberOfRowsInSection(section))
        return false;
    // a finger taps the row where it is seen, when nothing stands in front of it there
    auto cell = shownCell(*this, table, IndexPath{section, row});
    if (!cell) {
        m_whyNot = "is not in view (a swipe brings it)";
        return false;
    }
    if (!fingerPoint(cell)) return false;
    table->tapRow(IndexPath{section, row});
    return true;
}

namespace {
// The window's overlays, front-most first.
std::vector<std::shared_ptr<View>> overlays(const std::shared_ptr<Window>& win) {
    std::vector<std::shared_ptr<View>> out;
    if (!win) return out;
    auto subs = win->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (shows(**it) && isOverlay(*it)) out.push_back(*it);
    return out;
}
std::shared_ptr<AlertController> controllerOf(const std::shared_ptr<View>& v) {
    for (auto& ac : AlertController::visibleAlertControllers())
        if (ac->view() == v) return ac;
    return nullptr;
}
std::shared_ptr<ActionSheet> sheetOf(const std::shared_ptr<View>& v) {
    for (auto& s : v->subviews())
        if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(s)) return sheet;
    return nullptr;
}
}  // namespace

// A sheet holding a wheel: a person turns the wheel to the row and confirms with the sheet's
// one control (its 完成).
bool Driver::pickInSheet(View& sheet, const std::string& title) {
    std::shared_ptr<PickerView> picker;
    std::vector<std::shared_ptr<Control>> controls;
    for (auto& sub : sheet.subviews()) {
        if (!sub || !isVisible(sub)) continue;
        if (auto p = std::dynamic_pointer_cast<PickerView>(sub)) picker = p;
        else if (auto c = std::dynamic_pointer_cast<Control>(sub)) controls.push_back(c);
    }
    if (!picker || picker->numberOfComponents() < 1) return false;
    for (int row = 0; row < picker->numberOfRowsInComponent(0); ++row) {
        if (picker->titleForRow(row, 0) != title) continue;
        picker->pickRow(row, 0);
        if (controls.size() != 1) return true;
        if (auto seg = std::dynamic_pointer_cast<SegmentedControl>(controls[0])) {
            seg->tapSegment(0);
            return true;
        }
        return tap(controls[0]);
    }
    return false;
}

bool Driver::tapAlertButton(const std::string& title) {
    for (auto& o : overlays(window())) {
        if (auto alert = std::dynamic_pointer_cast<AlertView>(o)) {
            for (int i = 0; i < alert->numberOfButtons(); ++i)
                if (alert->buttonTitleAtIndex(i) == title) return tap(alert->buttonView(i));
        } else if (auto ac = controllerOf(o)) {
            auto actions = ac->actions();
            for (size_t i = 0; i < actions.size(); ++i)
                if (actions[i]->title() == title) return tap(ac->actionView(int(i)));
        } else if (auto sheet = sheetOf(o)) {
            for (int i = 0; i < sheet->numberOfButtons(); ++i)
                if (sheet->buttonTitleAtIndex(i) == title) return tap(sheet->buttonView(i));
            return pickInSheet(*sheet, title);
        }
        // only the front-most overlay takes touches
        return false;
    }
    return false;
}

bool Driver::hasAlert() const { return !overlays(window()).empty(); }

std::string Driver::alertTitle() const {
    for (auto& o : overlays(window())) {
        if (auto alert = std::dynamic_pointer_cast<AlertView>(o)) return alert->title();
        if (auto ac = controllerOf(o)) return ac->title();
        if (auto sheet = sheetOf(o)) return sheet->title();
    }
    return {};
}

std::string Driver::alertMessage() const {
    for (auto& o : overlays(window())) {
        if (auto alert = std::dynamic_pointer_cast<AlertView>(o)) return alert->message();
        if (auto ac = controllerOf(o)) return ac->message();
        return {};
    }
    return {};
}

bool Driver::pan(const std::shared_ptr<View>& view, Point translation, int steps) {
    auto win = window();
    if (!win || !isVisible(view)) return false;
    auto start = fingerPoint(view);
    if (!start) return false;
    Point from = *start;
    Point to{from.x + translation.x, from.y + translation.y};
    GestureRecognizer::deliverPan(touchAt(from).second, from, to, steps);
    return true;
}

bool Driver::panAt(Point windowPoint, Point translation, int steps) {
    auto win = window();
    if (!win || !win->bounds().contains(windowPoint)) return false;
    auto [hit, root] = touchAt(windowPoint);
    if (!hit || !root) return false;
    GestureRecognizer::deliverPan(root, windowPoint, Point{windowPoint.x + translation.x, windowPoint.y + translation.y}, steps);
    return true;
}

bool Driver::scroll(const std::shared_ptr<ScrollView>& scrollView, Point offset) {
    if (!scrollView || !isVisible(scrollView)) return false;
    Point now = scrollView->contentOffset();
    scrollView->dragBy(Point{offset.x - now.x, offset.y - now.y});
    return true;
}

bool Driver::tapTab(int index) {
    auto bar = findOf<TabBar>();
    if (!bar) return false;
    return tap(bar->itemView(index));
}

bool Driver::tapTab(const std::string& title) {
    auto bar = findOf<TabBar>();
    if (!bar) return false;
    for (size_t i = 0; i < bar->items().size(); ++i)
        if (bar->items()[i] && bar->items()[i]->title() == title) return tap(bar->itemView(int(i)));
    return false;
}

bool Driver::goBack() {
    auto bar = findOf<NavigationBar>();
    if (!bar) return false;
    if (auto back = bar->backButtonView()) return tap(back);
    auto left = bar->leftItemViews();
    if (!left.empty()) return tap(left.front());
    return false;
}

std::shared_ptr<ViewController> Driver::frontPage() const {
    auto win = window();
    return win ? win->frontViewController() : nullptr;
}

std::shared_ptr<NavigationController> Driver::frontNavigationController() const {
    std::shared_ptr<NavigationController> nav;
    if (auto win = window()) win->frontViewController(&nav);
    return nav;
}

bool Driver::followLink(const std::string& url) { return followLink(findOf<WebView>(), url); }

bool Driver::followLink(const std::shared_ptr<WebView>& web, const std::string& url) {
    if (!web || !fingerPoint(web)) return false;
    web->followLink(url);
    return true;
}

bool Driver::tapLink(const std::string& textOrAddress) {
    for (auto& v : visibleViews()) {
        auto web = std::dynamic_pointer_cast<WebView>(v);
        if (!web || web->isLoading()) continue;
        const auto& links = web->links();
        // by its text, else by its address; of several, the first whose words are in view
        std::vector<size_t> named;
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i].text == textOrAddress) named.push_back(i);
        if (named.empty())
            for (size_t i = 0; i < links.size(); ++i)
                if (links[i].url == textOrAddress || links[i].url == WebView::resolveUrl(web->URL(), textOrAddress))
                    named.push_back(i);
        if (named.empty()) continue;
        // a finger taps the link where its words are drawn: they must be in view
        auto seenOf = [&](size_t i) -> std::optional<Rect> {
            auto line = web->rectOfLink(i);
            if (!line) return std::nullopt;
            const Rect seen = web->convertRectToView(*line, nullptr)
                                  .intersection(web->convertRectToView(web->bounds(), nullptr))
                                  .intersection(window()->bounds());
            if (seen.width() <= 0 || seen.height() < line->height() / 2) return Rect();
            return seen;
        };
        auto chosen = std::find_if(named.begin(), named.end(), [&](size_t i) {
            auto seen = seenOf(i);
            return !seen || !seen->isEmpty();
        });
        if (chosen == named.end()) {
            m_whyNot = "shows that link out of view: swipe the page first";
            return false;
        }
        std::string url = links[*chosen].url;  // the page may change under the follow
        if (auto seen = seenOf(*chosen)) {
            if (!touchReaches(Point{seen->midX(), seen->midY()}, web)) return false;
            web->followLink(url);
            return true;
        }
        return followLink(web, url);
    }
    return false;
}

void Driver::advance(double seconds) { RunLoop::main().advance(seconds); }

void Driver::runUntilIdle() { RunLoop::main().runUntilIdle(); }

bool Driver::waitFor(const std::function<bool()>& pred, double realSeconds) {
    return RunLoop::main().runUntil(pred, realSeconds);
}

namespace {
// The screen as the text screen sees it: the page's entries, the keyboard's, and each overlay's
// block, each as read where it is seen.
struct ScreenDump {
    std::vector<Entry> base, keys;
    std::vector<std::vector<Entry>> blocks;
    std::vector<std::string> blockNames;
};

ScreenDump dumpScreen(const std::shared_ptr<Window>& win) {
    ScreenDump d;
    layoutPass(win);
    Rect clip = win->bounds();
    auto keyboard = Keyboard::view();
    auto holder = keyboard ? Keyboard::holder() : nullptr;
    // everything in drawing order, so what an overlay hides of the page is known; each entry
    // noted with its block (the page's, or an overlay's)
    std::vector<Entry> all;
    std::vector<size_t> blockOf;  // 0: the page; i + 1: overlay i
    auto dumpInto = [&](const std::shared_ptr<View>& v, size_t block) {
        dumpEntries(v, clip, all);
        blockOf.resize(all.size(), block);
    };
    for (auto& v : win->subviews()) {
        if (v == holder && !isOverlay(v)) {
            // the keyboard and its bar are drawn right over the view holding the edited field
            dumpInto(v, 0);
            // the keys and the bar hide what lies behind them, whatever they are filled with
            if (auto frame = Keyboard::frame()) {
                all.push_back({*frame, {}, keyboard.get(), frame->intersection(clip), true, clip, keyboard});
                blockOf.push_back(0);
            }
            dumpInto(keyboard, 0);
            continue;
        }
        if (isOverlay(v)) {
            if (!shows(*v)) continue;
            // the overlay's own marker line ("alert:", "sheet:") leads its block
            std::string name = std::dynamic_pointer_cast<AlertView>(v) ? "alert"
                               : controllerOf(v)                     ? (controllerOf(v)->preferredStyle() == AlertControllerStyle::Alert ? "alert" : "sheet")
                                                                     : "sheet";
            d.blocks.emplace_back();
            d.blockNames.push_back(name);
            dumpInto(v, d.blocks.size());
        } else {
            dumpInto(v, 0);
        }
    }
    readAsSeen(all, blockOf);
    for (size_t i = 0; i < all.size(); ++i) {
        if (blockOf[i] == 0) {
            d.base.push_back(std::move(all[i]));
        } else if (all[i].text != "alert:" && all[i].text != "sheet:") {
            d.blocks[blockOf[i] - 1].push_back(std::move(all[i]));
        }
    }
    // the keyboard's bar and keys are lines of their own under the page's
    if (keyboard) {
        auto onKeyboard = [&](const Entry& e) { return e.view == keyboard.get() || e.view->isDescendantOf(keyboard.get()); };
        std::copy_if(d.base.begin(), d.base.end(), std::back_inserter(d.keys), onKeyboard);
        std::erase_if(d.base, onKeyboard);
    }
    return d;
}
}  // namespace

std::string Driver::screenText() const {
    auto win = window();
    if (!win) return "(no window)\n";
    ScreenDump d = dumpScreen(win);
    std::string out;
    for (auto& l : toLines(std::move(d.base))) out += l + "\n";
    for (auto& l : toLines(std::move(d.keys))) out += l + "\n";
    for (size_t i = 0; i < d.blocks.size(); ++i) {
        // an alert or sheet of which nothing is seen (another stands over it whole) is not listed
        const auto lines = toLines(std::move(d.blocks[i]));
        if (lines.empty()) continue;
        out += "--- " + d.blockNames[i] + " ---\n";
        for (const auto& l : lines) out += "  " + l + "\n";
    }
    return out;
}

std::vector<Driver::Listed> Driver::screenEntries() const {
    std::vector<Listed> out;
    auto win = window();
    if (!win) return out;
    ScreenDump d = dumpScreen(win);
    auto add = [&](const std::vector<Entry>& entries) {
        for (const auto& e : entries) out.push_back({e.owner, e.text, e.rect});
    };
    add(d.base);
    add(d.keys);
    for (const auto& b : d.blocks) add(b);
    return out;
}

}  // namespace platform
