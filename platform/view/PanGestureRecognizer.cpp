/*
 * Turns the driver's touch moves into a pan: start point and last step are kept in window points,
 * and translation and velocity are worked out from them on request. panBegin has to succeed first,
 * since the later calls return at once unless the state is Began or Changed. Moves update the
 * points before the actions go out, so handlers read current values.
 */
#include "platform/view/PanGestureRecognizer.h"

namespace platform {

Point PanGestureRecognizer::translationInView(const View* v) const {
    if (!v) return {m_location.x - m_start.x, m_location.y - m_start.y};
    Point a = v->convertPointFromView(m_start, nullptr);
    Point b = v->convertPointFromView(m_location, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View* v) {
    // measured from a start point chosen so the translation reads t now
    Point now = translationInView(v);
    Point w = translationInView(nullptr);
    // Window points per view point: if 40 window points read as 20 in v, sx is 2, and a t.x of 5
    // puts the start 10 window points behind the location. An axis reading 0 has no ratio and
    // takes 1.
    double sx = now.x != 0 ? w.x / now.x : 1, sy = now.y != 0 ? w.y / now.y : 1;
    m_start = {m_location.x - t.x * sx, m_location.y - t.y * sy};
}

Point PanGestureRecognizer::velocityInView(const View*) const { return {m_lastDelta.x * 60, m_lastDelta.y * 60}; }

bool PanGestureRecognizer::panBegin(Point from, Point firstMove) {
    m_start = from;
    m_lastDelta = {firstMove.x - from.x, firstMove.y - from.y};
    if (!begin(from, firstMove)) return false;
    setState(GestureRecognizerState::Began);
    sendActions();
    return true;
}

void PanGestureRecognizer::panMove(Point windowPoint) {
    if (state() != GestureRecognizerState::Began && state() != GestureRecognizerState::Changed) return;
    // Taken before m_location is overwritten, or the step would be zero.
    m_lastDelta = {windowPoint.x - m_location.x, windowPoint.y - m_location.y};
    m_location = windowPoint;
    setState(GestureRecognizerState::Changed);
    sendActions();
}

void PanGestureRecognizer::panEnd(Point windowPoint) {
    if (state() != GestureRecognizerState::Began && state() != GestureRecognizerState::Changed) return;
    // a lift where the last move ended keeps that move's speed
    if (windowPoint.x != m_location.x || windowPoint.y != m_location.y)
        m_lastDelta = {windowPoint.x - m_location.x, windowPoint.y - m_location.y};
    m_location = windowPoint;
    setState(GestureRecognizerState::Ended);
    sendActions();
}

void PanGestureRecognizer::panCancel() {
    if (state() != GestureRecognizerState::Began && state() != GestureRecognizerState::Changed) return;
    setState(GestureRecognizerState::Cancelled);
    sendActions();
}

}  // namespace platform
