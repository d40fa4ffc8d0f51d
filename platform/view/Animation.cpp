/*
 * Turns property changes made inside an animation block into timed movement from the old value to
 * the new. Open blocks sit on a capture stack; willChange() records a view's old values in the
 * innermost one, and closing the block hands it to start(), which compares them with the current
 * values and makes a track for each property that differs. The tracks of a block share a group,
 * whose timer leads to finishGroup() and the callbacks. Nothing is stepped per frame: the value on
 * screen is computed from the run loop's clock when asked for.
 */
#include "platform/view/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/view/View.h"

namespace platform {

namespace {
// Flattens each kind of value to numbers so that one interpolation in value() serves them all. The
// order here must match the order in which the getters below unpack them.
std::vector<double> pack(Point p) { return {p.x, p.y}; }
std::vector<double> pack(Rect r) { return {r.x(), r.y(), r.width(), r.height()}; }
std::vector<double> pack(const Transform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
std::vector<double> pack(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Maps elapsed time to distance covered, both from 0 to 1; the clamp holds a late reading at the
// target. For EaseInOut, 0.25 gives 0.125 and 0.75 gives 0.875, and the two halves meet at 0.5.
double ease(AnimationCurve c, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (c) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}
}  // namespace

Animator& Animator::shared() {
    static Animator a;
    return a;
}

// The capture is pushed before the changes run so that willChange() finds it on top, and popped
// before start(). A nested call pushes and pops its own, so it starts first and leaves this one on
// top again. A named block begun inside must also be committed inside. With no changes at all, the
// completion still runs after the delay and duration.
void Animator::run(double duration, double delay, AnimationCurve curve, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
    Capture c;
    c.duration = std::max(0.0, duration);
    c.delay = std::max(0.0, delay);
    c.curve = curve;
    c.options = options;
    c.completion = std::move(completion);
    m_capture.push_back(std::move(c));
    if (animations) animations();
    Capture done = std::move(m_capture.back());
    m_capture.pop_back();
    start(std::move(done));
}

void Animator::beginBlock(const std::string& animationID, std::any context) {
    Capture c;
    c.named = true;
    c.animationID = animationID;
    c.context = std::move(context);
    m_capture.push_back(std::move(c));
}

// These setters change the innermost open capture and do nothing when none is open.
void Animator::setDuration(double s) { if (!m_capture.empty()) m_capture.back().duration = std::max(0.0, s); }
void Animator::setDelay(double s) { if (!m_capture.empty()) m_capture.back().delay = std::max(0.0, s); }
void Animator::setCurve(AnimationCurve c) { if (!m_capture.empty()) m_capture.back().curve = c; }
void Animator::setBeginsFromCurrentState(bool on) { if (!m_capture.empty()) m_capture.back().options.beginFromCurrentState = on; }
void Animator::setDelegate(std::weak_ptr<AnimationDidStopDelegate> d) {
    if (m_capture.empty()) return;
    m_capture.back().hasDelegate = true;
    m_capture.back().delegate = std::move(d);
}

void Animator::commitBlock() {
    // a commit without a begin has nothing to commit
    if (m_capture.empty() || !m_capture.back().named) return;
    // Only a named capture gets here: the unnamed one on top during run() must stay, since run()
    // pops it itself.
    Capture c = std::move(m_capture.back());
    m_capture.pop_back();
    start(std::move(c));
}

// Must be called before the setter changes the view. Only the first call for a view in a block
// counts, so alpha going 1, 0.5, 0 in one block animates from 1 to 0. The properties are saved
// together, and start() finds out which of them changed.
void Animator::willChange(View& view) {
    if (m_capture.empty()) return;
    auto& snaps = m_capture.back().snapshots;
    for (auto& s : snaps)
        if (s.key == &view) return;
    Snapshot s;
    s.view = view.weak_from_this();
    if (s.view.expired()) return;  // not in a shared_ptr: nothing can refer to it later
    s.key = &view;
    s.center = view.center();
    s.bounds = view.bounds();
    s.alpha = view.alpha();
    s.transform = view.transform();
    s.background = view.backgroundColor();
    snaps.push_back(std::move(s));
}

void Animator::start(Capture c) {
    auto& loop = RunLoop::main();
    auto g = std::make_shared<Group>();
    g->id = m_nextId++;
    g->duration = c.duration;
    g->delay = c.delay;
    g->curve = c.curve;
    g->options = c.options;
    g->completion = std::move(c.completion);
    g->animationID = c.animationID;
    g->context = std::move(c.context);
    g->delegate = c.delegate;
    g->hasDelegate = c.hasDelegate;
    // The delay is part of the start time, so progress() stays at 0 and the old value shows until
    // it has passed.
    g->start = loop.now() + c.delay;
    m_groups.push_back(g);

    for (auto& s : c.snapshots) {
        auto v = s.view.lock();
        if (!v) continue;
        auto add = [&](AnimatedProperty p, std::vector<double> from, std::vector<double> to) {
            // An unchanged property gets no track, and one already running for it is left alone.
            if (from == to) return;
            // Must come before cut(), which erases the track that value() reads. If alpha is on
            // its way from 0 to 1 and shows 0.4 when a new block sets it to 0, this starts from
            // 0.4; without the option it starts from the model's 1.
            if (g->options.beginFromCurrentState)
                if (auto now = value(*v, p)) from = *now;
            // Keeps one track per property of a live view, which track() and cut() rely on when
            // they stop at the first match.
            cut(v.get(), p);
            Track t;
            t.view = v;
            t.property = p;
            t.group = g;
            t.from = std::move(from);
            t.to = std::move(to);
            m_tracks.emplace(v.get(), std::move(t));
            ++g->liveTracks;
        };
        add(AnimatedProperty::Center, pack(s.center), pack(v->center()));
        add(AnimatedProperty::Bounds, pack(s.bounds), pack(v->bounds()));
        add(AnimatedProperty::Alpha, {s.alpha}, {v->alpha()});
        add(AnimatedProperty::Transform, pack(s.transform), pack(v->transform()));
        if (!(s.background == v->backgroundColor()))
            add(AnimatedProperty::BackgroundColor, pack(s.background), pack(v->backgroundColor()));
    }

    // The group owns the timer and the timer its callback, so the callback holds the group weakly
    // to avoid a cycle.
    std::weak_ptr<Group> wg = g;
    // A group that lost a track to a later animation reports unfinished, even if its other tracks
    // ran to the end.
    g->timer = loop.after(c.delay + c.duration, [this, wg] {
        if (auto grp = wg.lock()) finishGroup(grp, !grp->cutShort);
    });
}

// Stops one property's movement. If a group moves centre and alpha, cutting alpha leaves one live
// track and the centre runs on to the normal timer; cutting the centre as well brings the count to
// 0 and ends the group early.
void Animator::cut(const View* key, AnimatedProperty p) {
    auto range = m_tracks.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.property != p || it->second.view.expired()) continue;
        // Copied before the erase, which destroys the track and its own hold on the group.
        auto g = it->second.group;
        m_tracks.erase(it);
        g->cutShort = true;
        if (--g->liveTracks <= 0 && !g->done) {
            // nothing of it is left to move: it ends now, unfinished (on the loop, as the
            // platform reports it, not inside the caller's animation block)
            if (g->timer) g->timer->invalidate();
            std::weak_ptr<Group> wg = g;
            g->timer = RunLoop::main().after(0, [this, wg] {
                if (auto grp = wg.lock()) finishGroup(grp, false);
            });
        }
        return;
    }
}

// The done flag lets the callbacks run once at most. With its tracks gone, a property reads from
// the model again, which already holds the target, so nothing jumps at a normal end.
void Animator::finishGroup(const std::shared_ptr<Group>& g, bool finished) {
    if (g->done) return;
    g->done = true;
    if (g->timer) g->timer->invalidate();
    g->timer.reset();
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (it->second.group == g) it = m_tracks.erase(it);
        else ++it;
    }
    m_groups.erase(std::remove(m_groups.begin(), m_groups.end(), g), m_groups.end());
    // callbacks last: they may well start the next animation
    if (g->completion) {
        // Moved out so that the function and what it captured are released once it has run.
        auto fn = std::move(g->completion);
        fn(finished);
    }
    if (g->hasDelegate)
        if (auto d = g->delegate.lock()) d->animationDidStop(g->animationID, finished, g->context);
}

// The map is keyed by address and holds one entry per moving property. The pointer returned is
// good only until that track is erased.
const Animator::Track* Animator::track(const View& v, AnimatedProperty p) const {
    auto range = m_tracks.equal_range(&v);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.property != p) continue;
        auto live = it->second.view.lock();
        if (live.get() != &v) continue;  // a view that died at this address
        return &it->second;
    }
    return nullptr;
}

double Animator::progress(const Group& g) const {
    double now = RunLoop::main().now();
    if (now <= g.start) return 0;
    // Past the start, a zero duration counts as complete, which also avoids dividing by zero. With
    // start 10, duration 2 and EaseIn, a clock of 11 gives 0.5 and eases to 0.25.
    if (g.duration <= 0) return 1;
    return ease(g.curve, (now - g.start) / g.duration);
}

// An empty result means the property is not moving, and the getters below then use the view's own
// value. Going from 0 to 200 at progress 0.25 gives 50.
std::optional<std::vector<double>> Animator::value(const View& v, AnimatedProperty p) const {
    const Track* t = track(v, p);
    if (!t) return std::nullopt;
    double k = progress(*t->group);
    std::vector<double> out(t->to.size());
    for (size_t i = 0; i < out.size() && i < t->from.size(); ++i) out[i] = t->from[i] + (t->to[i] - t->from[i]) * k;
    return out;
}

double Animator::alpha(const View& v) const {
    auto x = value(v, AnimatedProperty::Alpha);
    return x ? (*x)[0] : v.alpha();
}

Point Animator::center(const View& v) const {
    auto x = value(v, AnimatedProperty::Center);
    return x ? Point{(*x)[0], (*x)[1]} : v.center();
}

Rect Animator::bounds(const View& v) const {
    auto x = value(v, AnimatedProperty::Bounds);
    return x ? Rect((*x)[0], (*x)[1], (*x)[2], (*x)[3]) : v.bounds();
}

Transform Animator::transform(const View& v) const {
    auto x = value(v, AnimatedProperty::Transform);
    return x ? Transform{(*x)[0], (*x)[1], (*x)[2], (*x)[3], (*x)[4], (*x)[5]} : v.transform();
}

Color Animator::backgroundColor(const View& v) const {
    auto x = value(v, AnimatedProperty::BackgroundColor);
    // A pattern cannot be expressed in four colour numbers, so it shows at once instead of fading
    // in.
    if (!x || v.backgroundColor().pattern) return v.backgroundColor();
    return Color::rgba((*x)[0], (*x)[1], (*x)[2], (*x)[3]);
}

// Tracks exist from the moment a block starts, so this is true during the delay as well.
bool Animator::isAnimating(const View& v) const {
    for (auto p : {AnimatedProperty::Center, AnimatedProperty::Bounds, AnimatedProperty::Alpha, AnimatedProperty::Transform,
                   AnimatedProperty::BackgroundColor})
        if (track(v, p)) return true;
    return false;
}

// The view shows its model values at once. A group left with no tracks reports unfinished from the
// run loop, not inside this call.
void Animator::removeAll(View& v) {
    for (auto p : {AnimatedProperty::Center, AnimatedProperty::Bounds, AnimatedProperty::Alpha, AnimatedProperty::Transform,
                   AnimatedProperty::BackgroundColor})
        cut(&v, p);
}

size_t Animator::activeGroups() const { return m_groups.size(); }

void Animator::reset() {
    for (auto& g : m_groups) {
        // Marked done so that a finish arriving later for a group still held elsewhere returns
        // without calling back.
        g->done = true;
        if (g->timer) g->timer->invalidate();
    }
    m_groups.clear();
    m_tracks.clear();
    m_capture.clear();
}

}  // namespace platform
