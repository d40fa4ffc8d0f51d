#pragma once
// Recognises a drag; keeps the translation since it began (settable, as pages reset it).

#include <memory>
#include <string>

#include "platform/view/GestureRecognizer.h"

namespace platform {

class PanGestureRecognizer : public GestureRecognizer {
public:
    PanGestureRecognizer() = default;
    std::string className() const override { return "UIPanGestureRecognizer"; }

    // Translation in a view's coordinates (none: the window's).
    Point translationInView(const View* v) const;
    Point translationInView(const std::shared_ptr<View>& v) const { return translationInView(v.get()); }
    void setTranslation(Point t, const View* v);
    void setTranslation(Point t, const std::shared_ptr<View>& v) { setTranslation(t, v.get()); }
    // Points per second of the last move (the driver moves at 60 moves a second).
    Point velocityInView(const View* v) const;
    int minimumNumberOfTouches() const { return m_minTouches; }
    void setMinimumNumberOfTouches(int n) { m_minTouches = n; }
    int maximumNumberOfTouches() const { return m_maxTouches; }
    void setMaximumNumberOfTouches(int n) { m_maxTouches = n; }

    // The driver's moves (window coordinates). panBegin is the touch at `from` and its first
    // move: should-begin is asked there, so it sees the translation so far; it answers
    // whether the pan began.
    bool panBegin(Point from, Point firstMove);
    void panMove(Point windowPoint);
    void panEnd(Point windowPoint);
    void panCancel();

private:
    Point m_start;         // window point the translation counts from
    Point m_lastDelta;
    int m_minTouches = 1;
    int m_maxTouches = 1000;
};

}  // namespace platform
