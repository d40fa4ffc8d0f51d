/*
 * Moves the content by changing the bounds' origin, whether code sets an offset, an animation
 * eases to it or a person drags. These paths all end in applyOffset, which runs the layout hook
 * and then reports didScroll. Animated scrolling and page settling share easeOffset but keep
 * separate timers, so each can finish with its own delegate callback. Offsets set by code are
 * applied as given; drags and scrollRectToVisible are clamped to the range the content and insets
 * allow.
 */
#include "platform/view/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"

namespace platform {

namespace {
constexpr double kScrollAnimation = 0.3;
constexpr double kFrame = 1.0 / 60;
}  // namespace

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    if (m_animTimer) m_animTimer->invalidate();
    if (m_decelTimer) m_decelTimer->invalidate();
}

std::shared_ptr<ScrollView> ScrollView::self() { return std::static_pointer_cast<ScrollView>(shared_from_this()); }

template <class I, class F>
void ScrollView::tell(F&& f) {
    // The locked pointer keeps the delegate alive during the call; with no delegate, or one
    // without interface I, the cast gives null and nothing is sent.
    auto d = delegate();
    if (auto i = dynamic_cast<I*>(d.get())) f(*i);
}

Point ScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

Point ScrollView::maximumContentOffset() const {
    Size b = bounds().size;
    Point mn = minimumContentOffset();
    // Content 1000 high in a 480 view with a bottom inset of 50 gives 570. Content shorter than
    // the view gives the minimum, so the upper limit never falls below the lower one, as clamp
    // requires.
    return {std::max(mn.x, m_contentSize.width - b.width + m_contentInset.right),
            std::max(mn.y, m_contentSize.height - b.height + m_contentInset.bottom)};
}

Point ScrollView::clampedOffset(Point p) const {
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

void ScrollView::applyOffset(Point p) {
    Rect b = bounds();
    // An unchanged offset sends no didScroll.
    if (b.origin == p) return;
    b.origin = p;
    setBounds(b);
    contentOffsetDidChange();
    auto me = self();
    tell<ScrollViewDidScroll>([&](ScrollViewDidScroll& d) { d.scrollViewDidScroll(me); });
}

void ScrollView::stopAnimation() {
    if (m_animTimer) m_animTimer->invalidate();
    m_animTimer.reset();
}

void ScrollView::setContentOffset(Point p) {
    stopAnimation();
    applyOffset(p);
}

void ScrollView::setContentOffset(Point target, bool animated) {
    stopAnimation();
    Point from = contentOffset();
    if (!animated || from == target) {
        applyOffset(target);
        return;
    }
    m_animTimer = easeOffset(from, target, [](ScrollView& sv) {
        // Cleared before the delegate hears of it, so isScrollingAnimated is already false and an
        // animation started in the callback keeps its own timer.
        sv.m_animTimer.reset();
        auto me = sv.self();
        sv.tell<ScrollViewDidEndScrollingAnimation>(
            [&](ScrollViewDidEndScrollingAnimation& d) { d.scrollViewDidEndScrollingAnimation(me); });
    });
}

// Moves the offset from `from` to `target` over the scroll animation's time, easing out, on
// the run loop's clock; `done` runs once the target is reached.
std::shared_ptr<Timer> ScrollView::easeOffset(Point from, Point target, std::function<void(ScrollView&)> done) {
    auto& loop = RunLoop::main();
    double start = loop.now();
    // Held weakly, so a running timer does not keep the view alive.
    std::weak_ptr<ScrollView> weak = self();
    return loop.schedule(kFrame, true, [weak, from, target, start, done = std::move(done)](Timer& t) {
        auto sv = weak.lock();
        if (!sv) {
            t.invalidate();
            return;
        }
        double k = std::min(1.0, (RunLoop::main().now() - start) / kScrollAnimation);
        // Fast at first, then slowing: halfway through the time k is 0.5 and e is 0.75, so a move
        // from 0 to 100 stands at 75.
        double e = 1 - (1 - k) * (1 - k);
        sv->applyOffset({from.x + (target.x - from.x) * e, from.y + (target.y - from.y) * e});
        if (k >= 1) {
            t.invalidate();
            done(*sv);
        }
    });
}

void ScrollView::scrollRectToVisible(Rect r, bool animated) {
    Rect b = bounds();
    Point p = b.origin;
    if (r.maxX() > b.maxX()) p.x = r.maxX() - b.width();
    // The near edge is checked last and wins when the rectangle is larger than the view: with 0 to
    // 100 showing and a target of 50 to 250, p.x goes to 150 and then back to 50.
    if (r.minX() < p.x) p.x = r.minX();
    if (r.maxY() > b.maxY()) p.y = r.maxY() - b.height();
    if (r.minY() < p.y) p.y = r.minY();
    setContentOffset(clampedOffset(p), animated);
}

bool ScrollView::takesDrag(Point delta) const {
    if (!m_scrollEnabled || (delta.x == 0 && delta.y == 0)) return false;
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // An exact diagonal counts as vertical.
    if (std::abs(delta.y) >= std::abs(delta.x)) return hi.y > lo.y || m_bounceV;
    return hi.x > lo.x || m_bounceH;
}

void ScrollView::dragBy(Point delta) {
    if (!m_scrollEnabled) return;
    auto me = self();
    stopAnimation();
    if (m_decelTimer) m_decelTimer->invalidate();
    // A new drag drops a page settle still under way, and that settle's didEndDecelerating is not
    // sent.
    m_decelTimer.reset();
    m_dragging = true;
    tell<ScrollViewWillBeginDragging>([&](ScrollViewWillBeginDragging& d) { d.scrollViewWillBeginDragging(me); });
    Point now = contentOffset();
    // the finger moves the content; past the edges it springs back, so it ends inside
    applyOffset(clampedOffset({now.x + delta.x, now.y + delta.y}));
    m_dragging = false;
    bool decelerate = m_paging;
    tell<ScrollViewDidEndDragging>([&](ScrollViewDidEndDragging& d) { d.scrollViewDidEndDragging(me, decelerate); });
    if (!decelerate) return;
    Size page = bounds().size;
    Point at = contentOffset();
    Point target = at;
    // With pages 320 wide, an offset of 200 rounds to page 1 at 320, and 150 goes back to 0. The
    // clamp below keeps a short last page within the content.
    if (page.width > 0) target.x = std::round(at.x / page.width) * page.width;
    if (page.height > 0) target.y = std::round(at.y / page.height) * page.height;
    target = clampedOffset(target);
    m_decelerating = true;
    // Started even when the offset is already on a page: no didScroll follows then, but
    // didEndDecelerating still arrives after the easing time.
    m_decelTimer = easeOffset(at, target, [](ScrollView& sv) {
        sv.m_decelTimer.reset();
        sv.m_decelerating = false;
        auto me = sv.self();
        sv.tell<ScrollViewDidEndDecelerating>([&](ScrollViewDidEndDecelerating& d) { d.scrollViewDidEndDecelerating(me); });
    });
}

}  // namespace platform
