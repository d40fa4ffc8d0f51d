/*
 * Implements a tree of views: geometry, stacking order, hit testing, keyboard focus, layout and
 * animation. A parent owns its children through m_subviews, ordered back to front, while a child
 * refers to its parent weakly. Position is stored as a centre plus bounds, and the frame is worked
 * out from these and the transform. Geometry setters notify the shared Animator before writing,
 * and a new size passes down to the children and requests layout. Tree and focus calls need views
 * owned by shared_ptr.
 */
#include "platform/view/View.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/Keyboard.h"

namespace platform {

namespace {
// The one view holding the keyboard (not owned: a view that goes away gives it up).
std::weak_ptr<View>& firstResponderSlot() {
    static std::weak_ptr<View> slot;
    return slot;
}

// Distributes a change of the superview's extent over the flexible parts (margins and size)
// in proportion to their present sizes; equally when they are all zero.
void resizeAxis(double oldExtent, double newExtent, double& origin, double& size, bool flexLead, bool flexSize,
                bool flexTrail) {
    double delta = newExtent - oldExtent;
    // Returning when nothing is flexible also keeps count above zero for the division below.
    if (delta == 0 || (!flexLead && !flexSize && !flexTrail)) return;
    double lead = origin, trail = oldExtent - origin - size;
    double sum = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    // Example: a part of size 40 at origin 20 in an extent of 100 leaves 40 behind it. If the
    // extent grows by 60 with size and trailing margin flexible, sum is 80 and each gets 30: the
    // size becomes 70 and the origin stays 20.
    auto share = [&](double part) { return sum > 0 ? delta * part / sum : delta / count; };
    double dLead = flexLead ? share(lead) : 0;
    double dSize = flexSize ? share(size) : 0;
    origin += dLead;
    // Shrinking can ask for more than the size has, so it stops at zero.
    size = std::max(0.0, size + dSize);
}
}  // namespace

// --- View ---

View::View() : m_layer(std::make_shared<Layer>()) {}

// Writes the fields directly: there are no subviews to resize yet.
View::View(Rect frame) : View() {
    m_center = {frame.midX(), frame.midY()};
    m_bounds = Rect(0, 0, frame.width(), frame.height());
}

View::~View() = default;

Rect View::frame() const {
    Point c = m_center;
    double w = m_bounds.width(), h = m_bounds.height();
    if (m_transform.isIdentity()) return Rect(c.x - w / 2, c.y - h / 2, w, h);
    // bounding box of the transformed bounds about the centre
    Transform t = m_transform;
    // The corners are taken about the centre, so only the linear part applies here; the
    // translation is added once at the end. A 100 by 40 view under a quarter turn gets a frame 40
    // wide and 100 high.
    t.tx = t.ty = 0;
    Point corners[4] = {t.apply({-w / 2, -h / 2}), t.apply({w / 2, -h / 2}), t.apply({-w / 2, h / 2}), t.apply({w / 2, h / 2})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (auto& p : corners) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return Rect(c.x + x0 + m_transform.tx, c.y + y0 + m_transform.ty, x1 - x0, y1 - y0);
}

void View::setFrame(Rect f) {
    assertMainThread("a view");
    auto& anim = Animator::shared();
    // This has to come before the fields are written, while the view still carries its old values.
    // The other setters follow the same order.
    if (anim.isCapturing()) anim.willChange(*this);
    Size old = m_bounds.size;
    // frame() adds the translation, so it is taken off here to make a plain view report f again.
    m_center = {f.midX() - m_transform.tx, f.midY() - m_transform.ty};
    // under a rotation or scale the frame is only a bounding box: keep the size then
    bool plain = m_transform.a == 1 && m_transform.b == 0 && m_transform.c == 0 && m_transform.d == 1;
    if (plain) m_bounds.size = f.size;
    // Moving a view without changing its size leaves its children and layout alone.
    if (old != m_bounds.size) {
        resizeSubviews(old);
        setNeedsLayout();
    }
}

void View::setBounds(Rect b) {
    auto& anim = Animator::shared();
    if (anim.isCapturing()) anim.willChange(*this);
    Size old = m_bounds.size;
    // The centre stays put, so a larger size grows the view to all sides. A change of the origin
    // alone shifts what the children show, as in scrolling, without resizing them or requesting
    // layout.
    m_bounds = b;
    if (old != b.size) {
        resizeSubviews(old);
        setNeedsLayout();
    }
}

void View::setCenter(Point c) {
    auto& anim = Animator::shared();
    if (anim.isCapturing()) anim.willChange(*this);
    m_center = c;
}

void View::setTransform(Transform t) {
    auto& anim = Animator::shared();
    if (anim.isCapturing()) anim.willChange(*this);
    m_transform = t;
}

void View::setAlpha(double a) {
    auto& anim = Animator::shared();
    if (anim.isCapturing()) anim.willChange(*this);
    // Values outside the range are clamped: 1.5 is stored as 1.
    m_alpha = std::clamp(a, 0.0, 1.0);
}

void View::setBackgroundColor(Color c) {
    auto& anim = Animator::shared();
    if (anim.isCapturing()) anim.willChange(*this);
    m_backgroundColor = std::move(c);
}

void View::resizeSubviews(Size oldSize) {
    if (!m_autoresizesSubviews) return;
    Size now = m_bounds.size;
    auto subs = m_subviews;  // a subview's own resize must not disturb this walk
    for (auto& v : subs) {
        unsigned m = v->autoresizingMask();
        // Without a mask a child keeps its frame, whatever its parent does.
        if (m == AutoresizingNone) continue;
        Rect f = v->frame();
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        // The axes are handled independently, and x, w, y and h are updated in place.
        resizeAxis(oldSize.width, now.width, x, w, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin);
        resizeAxis(oldSize.height, now.height, y, h, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin);
        Rect nf(x, y, w, h);
        // Setting the frame recurses, since a child whose size changes resizes its own children.
        if (nf != f) v->setFrame(nf);
    }
}

// --- tree ---

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), m_subviews.size() + 1); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    assertMainThread("a view");
    // Null, this view itself and any of its ancestors are ignored without a message.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;  // no cycles
    auto keepSelf = weak_from_this();
    // Read before the view leaves its old parent; afterwards the old window could no longer be
    // found through the tree.
    auto oldWindow = view->window();
    view->willMoveToSuperview(this);
    if (auto old = view->superview()) {
        auto& s = old->m_subviews;
        s.erase(std::remove(s.begin(), s.end(), view), s.end());
    }
    // Clamped after the removal, because that may have shortened this very list. Adding the last
    // of three children again passes index 4, finds two left and inserts at 2, the end.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), view);
    view->m_superview = keepSelf;
    view->didMoveToSuperview();
    // A move within the same window sends no window notification, while entering, leaving or
    // changing windows does.
    if (view->window() != oldWindow) view->notifyMovedToWindow();
    setNeedsLayout();
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // Reordering inside the same parent skips the move callbacks and the layout request that
    // insertSubview would cause.
    if (view && view->superview().get() == this) {
        // moving within this view: index after removal
        auto keep = view;
        m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), view), m_subviews.end());
        // The erase invalidated the earlier iterator, so the sibling is looked up again.
        it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
        m_subviews.insert(it, keep);
        return;
    }
    // An unknown sibling puts the view at the front, the end of the list.
    insertSubview(std::move(view), it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling) {
    if (view && view->superview().get() == this) {
        auto keep = view;
        m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), view), m_subviews.end());
        auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
        // One past the sibling is nearer the front; an end iterator must not be advanced.
        m_subviews.insert(it == m_subviews.end() ? it : it + 1, keep);
        return;
    }
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    insertSubview(std::move(view), it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()) + 1);
}

void View::removeFromSuperview() {
    assertMainThread("a view");
    auto parent = superview();
    if (!parent) return;
    // The parent's list may hold the last reference, so this keeps the view alive until the
    // callbacks are done.
    auto keep = shared_from_this();
    // Must be read while the view is still attached, since window() climbs through the parents.
    bool hadWindow = window() != nullptr;
    willMoveToSuperview(nullptr);
    // The focus is asked to leave while the subtree is still in place, so end-editing callbacks
    // see the view in its old position.
    if (auto fr = firstResponderSlot().lock(); fr && (fr.get() == this || fr->isDescendantOf(this)))
        fr->resignFirstResponder();
    auto& s = parent->m_subviews;
    s.erase(std::remove(s.begin(), s.end(), keep), s.end());
    m_superview.reset();
    didMoveToSuperview();
    if (hadWindow) notifyMovedToWindow();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    // A copy, because erasing would otherwise drop the list's reference before the view is put
    // back.
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
}

// A view counts as its own descendant; null is nobody's ancestor.
bool View::isDescendantOf(const View* ancestor) const {
    if (!ancestor) return false;
    for (const View* v = this; v;) {
        if (v == ancestor) return true;
        auto p = v->m_superview.lock();
        v = p.get();
    }
    return false;
}

std::shared_ptr<View> View::rootView() {
    auto v = shared_from_this();
    while (auto p = v->superview()) v = p;
    return v;
}

std::shared_ptr<Window> View::window() const {
    // weak_from_this gives null where shared_from_this would throw, so a view no shared_ptr owns
    // simply has no window.
    auto self = const_cast<View*>(this)->weak_from_this().lock();
    if (!self) return nullptr;
    return self->rootView()->asWindow();
}

void View::notifyMovedToWindow() {
    didMoveToWindow();
    // Walks a copy, because a callback may add or remove subviews. The parent is told before its
    // children.
    auto subs = m_subviews;
    for (auto& v : subs) v->notifyMovedToWindow();
}

// Searches depth first, starting with this view, so the first match in back-to-front order wins.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (m_tag == tag) return shared_from_this();
    for (auto& v : m_subviews)
        if (auto hit = v->viewWithTag(tag)) return hit;
    return nullptr;
}

// --- interaction ---

namespace {
// Maps a point from the view's own coordinates to its parent's, turning it about the centre of the
// bounds. With bounds 100 by 50 at the origin, centre (60, 35) and no transform, (0, 0) becomes
// (-50, -25) from the middle and then (10, 10).
Point toSuper(const View& v, Point p) {
    Rect b = v.bounds();
    Transform t = v.transform();
    Point q{p.x - b.x() - b.width() / 2, p.y - b.y() - b.height() / 2};
    Point r = t.apply(q);
    return {v.center().x + r.x, v.center().y + r.y};
}
// Undoes toSuper step by step: centre off, inverse transform, then the bounds' origin and half
// size back on.
Point fromSuper(const View& v, Point p) {
    Rect b = v.bounds();
    Transform inv = v.transform().inverted();
    Point q = inv.apply({p.x - v.center().x, p.y - v.center().y});
    return {q.x + b.x() + b.width() / 2, q.y + b.y() + b.height() / 2};
}
}  // namespace

bool View::pointInside(Point p) const { return m_bounds.contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
    // Any of these conditions shuts out the whole subtree, not only this view.
    if (m_hidden || m_alpha < 0.01 || !m_userInteraction) return nullptr;
    // as the platform: a point outside the view reaches none of its subviews either
    if (!pointInside(p)) return nullptr;
    auto subs = m_subviews;
    // Goes from the end of the list, so the view drawn frontmost gets the first chance.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        Point local = fromSuper(**it, p);
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    // No child claimed the point, so this view takes it.
    return shared_from_this();
}


Point View::convertPointToView(Point p, const View* other) const {
    // up to the root's coordinates...
    const View* v = this;
    // Keeps the parent alive while v points at it without owning it.
    std::shared_ptr<View> hold;
    while (true) {
        auto parent = v->m_superview.lock();
        if (!parent) break;
        p = toSuper(*v, p);
        hold = parent;
        v = parent.get();
    }
    if (!other) return p;
    // Passing null makes the other function do only its downward half, which ends the mutual
    // calls.
    return other->convertPointFromView(p, nullptr);
}

Point View::convertPointFromView(Point p, const View* other) const {
    // Brings the point to root coordinates first. A null other means p is given in them already.
    if (other && other != this) p = other->convertPointToView(p, nullptr);
    else if (other == this) return p;
    // ...and down from the root to this view
    std::vector<const View*> chain;
    std::vector<std::shared_ptr<View>> hold;
    for (const View* v = this;;) {
        auto parent = v->m_superview.lock();
        // The root itself stays out of the chain, because the point already arrives in its
        // coordinates.
        if (!parent) break;
        chain.push_back(v);
        hold.push_back(parent);
        v = parent.get();
    }
    // The chain was gathered from the bottom up, so it is applied in reverse, outermost view
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(**it, p);
    return p;
}

Rect View::convertRectToView(Rect r, const View* other) const {
    Point a = convertPointToView(r.origin, other);
    Point b = convertPointToView({r.maxX(), r.maxY()}, other);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
    if (!g) return;
    // A recogniser belongs to one view at a time, so adding it here takes it from its former view.
    if (auto old = g->view(); old && old.get() != this) old->removeGestureRecognizer(g);
    if (std::find(m_gestures.begin(), m_gestures.end(), g) != m_gestures.end()) return;
    g->setView(weak_from_this());
    m_gestures.push_back(std::move(g));
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(m_gestures.begin(), m_gestures.end(), g);
    if (it == m_gestures.end()) return;
    (*it)->setView({});
    m_gestures.erase(it);
}

bool View::isFirstResponder() const {
    auto fr = firstResponderSlot().lock();
    return fr && fr.get() == this;
}

std::shared_ptr<View> View::currentFirstResponder() { return firstResponderSlot().lock(); }

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto current = firstResponderSlot().lock();
    if (current.get() == this) return true;
    // The current holder may refuse, for instance through a text delegate's veto, and then the
    // focus stays there.
    if (current && !current->resignFirstResponder()) return false;
    // the old responder's callbacks may have made someone else first responder
    if (auto now = firstResponderSlot().lock(); now && now.get() != this && now != current) {
        if (!now->resignFirstResponder()) return false;
    }
    firstResponderSlot() = weak_from_this();
    // Called after the slot is written, so the keyboard code can already find the new holder.
    Keyboard::fieldChanged();
    return true;
}

// The base class gives in unconditionally; overrides such as TextView's may refuse by returning
// false.
bool View::resignFirstResponder() {
    if (isFirstResponder()) firstResponderSlot().reset();
    return true;
}

void View::forceResignFirstResponder() {
    if (isFirstResponder()) firstResponderSlot().reset();
}

// Returns true when no view in this subtree holds the focus, or once the holder has let go. With
// force set, a refusal is overridden.
bool View::endEditing(bool force) {
    auto fr = firstResponderSlot().lock();
    if (!fr || !(fr.get() == this || fr->isDescendantOf(this))) return true;
    if (fr->resignFirstResponder()) return true;
    if (force) {
        fr->forceResignFirstResponder();
        // Clears the slot only if the same view still holds it; a callback may have passed the
        // focus to another view by now.
        if (firstResponderSlot().lock() == fr) firstResponderSlot().reset();
        return true;
    }
    return false;
}

// --- layout ---

void View::layoutIfNeeded() {
    if (m_needsLayout) {
        // Cleared before the call, so a layout request made during layoutSubviews survives for the
        // next pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Children are visited even if this view needed nothing. The copy is taken after
    // layoutSubviews and so includes views added there.
    auto subs = m_subviews;
    for (auto& v : subs) v->layoutIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(m_bounds.size);
    Rect f = frame();
    // Keeps the frame's origin, so an untransformed view grows or shrinks to the right and
    // downwards.
    setFrame(Rect(f.origin, s));
}

bool View::isVisibleOnScreen() const {
    const View* v = this;
    std::shared_ptr<View> hold;
    while (true) {
        // One hidden or nearly transparent ancestor is enough to make the view invisible.
        if (v->m_hidden || v->m_alpha < 0.01) return false;
        auto p = v->m_superview.lock();
        if (!p) break;
        hold = p;
        v = p.get();
    }
    // v is the root by now; a tree that does not end in a window is not on screen.
    return const_cast<View*>(v)->asWindow() != nullptr;
}

// --- animation ---

void View::animate(double duration, double delay, AnimationCurve curve, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
    Animator::shared().run(duration, delay, curve, options, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    Animator::shared().run(duration, 0, AnimationCurve::EaseInOut, {}, animations, std::move(completion));
}

// Opens a block whose settings are held by the shared Animator: the static setters below adjust
// them, and commitAnimations closes the block.
void View::beginAnimations(const std::string& id, std::any context) { Animator::shared().beginBlock(id, std::move(context)); }
void View::setAnimationDuration(double s) { Animator::shared().setDuration(s); }
void View::setAnimationDelay(double s) { Animator::shared().setDelay(s); }
void View::setAnimationCurve(AnimationCurve c) { Animator::shared().setCurve(c); }
void View::setAnimationBeginsFromCurrentState(bool on) { Animator::shared().setBeginsFromCurrentState(on); }
void View::setAnimationDelegate(std::weak_ptr<AnimationDidStopDelegate> d) { Animator::shared().setDelegate(std::move(d)); }
void View::commitAnimations() { Animator::shared().commitBlock(); }

// The presentation getters ask the Animator for the values, while the plain getters return the
// ones stored in the view.
double View::presentationAlpha() const { return Animator::shared().alpha(*this); }
Point View::presentationCenter() const { return Animator::shared().center(*this); }
Transform View::presentationTransform() const { return Animator::shared().transform(*this); }
Color View::presentationBackgroundColor() const { return Animator::shared().backgroundColor(*this); }
Rect View::presentationFrame() const {
    Point c = presentationCenter();
    Rect b = Animator::shared().bounds(*this);
    return Rect(c.x - b.width() / 2, c.y - b.height() / 2, b.width(), b.height());
}
void View::removeAllAnimations() { Animator::shared().removeAll(*this); }

bool View::saysText(const std::string& have, const std::string& want, bool contains) {
    // Empty text matches nothing, not even an empty want, which find would otherwise report at
    // position 0.
    if (have.empty()) return false;
    return contains ? have.find(want) != std::string::npos : have == want;
}

}  // namespace platform
