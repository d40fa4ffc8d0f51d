#pragma once
// View animations on the main run loop's clock. A block's property changes are captured as
// they are made: the model takes the target value at once (layout and hit testing see it),
// the animator keeps from/to/start so the renderer and the screen dump can ask for the value
// on screen now, and the completion runs from a run-loop timer after delay + duration. On the
// virtual clock of a test, advancing time runs the completions in order.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {

class View;
class Timer;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    // Start from what is on screen now rather than from the last target value.
    bool beginFromCurrentState = false;
    bool allowUserInteraction = false;
};

// Delegate of a named animation block (optional: set with View::setAnimationDelegate).
class AnimationDidStopDelegate {
public:
    virtual ~AnimationDidStopDelegate() = default;
    virtual void animationDidStop(const std::string& animationID, bool finished, const std::any& context) = 0;
};

enum class AnimatedProperty { Center, Bounds, Alpha, Transform, BackgroundColor };

// The engine behind View::animate. One per process (the main thread's).
class Animator {
public:
    static Animator& shared();

    // One animation group: an animate call or a committed named block.
    struct Group {
        uint64_t id = 0;
        double duration = 0, delay = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        AnimationOptions options;
        std::function<void(bool)> completion;
        std::string animationID;
        std::any context;
        std::weak_ptr<AnimationDidStopDelegate> delegate;
        bool hasDelegate = false;
        double start = 0;  // clock time the movement starts (after the delay)
        bool cutShort = false;
        bool done = false;
        int liveTracks = 0;
        std::shared_ptr<Timer> timer;
    };

    // Captures changes while `animations` runs, then starts the group.
    void run(double duration, double delay, AnimationCurve curve, AnimationOptions options,
             const std::function<void()>& animations, std::function<void(bool)> completion);

    // Named blocks (nestable, as the platform's).
    void beginBlock(const std::string& animationID, std::any context);
    void setDuration(double s);
    void setDelay(double s);
    void setCurve(AnimationCurve c);
    void setBeginsFromCurrentState(bool on);
    void setDelegate(std::weak_ptr<AnimationDidStopDelegate> d);
    void commitBlock();

    // Called by View's animatable setters before they change anything.
    bool isCapturing() const { return !m_capture.empty(); }
    void willChange(View& view);

    // Presentation values (what is on screen at the clock's now).
    double alpha(const View& v) const;
    Point center(const View& v) const;
    Rect bounds(const View& v) const;
    Transform transform(const View& v) const;
    Color backgroundColor(const View& v) const;

    bool isAnimating(const View& v) const;
    void removeAll(View& v);
    size_t activeGroups() const;
    // Drops everything without running completions (between tests).
    void reset();

private:
    Animator() = default;
    struct Snapshot {
        std::weak_ptr<View> view;
        const View* key = nullptr;
        Point center;
        Rect bounds;
        double alpha = 1;
        Transform transform;
        Color background;
    };
    struct Capture {
        double duration = 0.2, delay = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        AnimationOptions options;
        std::function<void(bool)> completion;
        std::string animationID;
        std::any context;
        std::weak_ptr<AnimationDidStopDelegate> delegate;
        bool hasDelegate = false;
        bool named = false;
        std::vector<Snapshot> snapshots;
    };
    struct Track {
        std::weak_ptr<View> view;
        AnimatedProperty property = AnimatedProperty::Alpha;
        std::shared_ptr<Group> group;
        // from / to as plain numbers: centre (x,y), bounds (x,y,w,h), alpha, transform (6),
        // colour (r,g,b,a)
        std::vector<double> from, to;
    };
    void start(Capture c);
    void finishGroup(const std::shared_ptr<Group>& g, bool finished);
    void cut(const View* key, AnimatedProperty p);
    const Track* track(const View& v, AnimatedProperty p) const;
    std::optional<std::vector<double>> value(const View& v, AnimatedProperty p) const;
    double progress(const Group& g) const;

    std::vector<Capture> m_capture;
    std::multimap<const View*, Track> m_tracks;
    std::vector<std::shared_ptr<Group>> m_groups;
    uint64_t m_nextId = 1;
};

}  // namespace platform
