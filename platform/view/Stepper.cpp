/*
 * Holds a number between a minimum and a maximum and moves it by a fixed step. Taps, increment and
 * decrement all end in step, which clamps or wraps and sends value-changed; setValue and the range
 * setters clamp without sending anything. The setters keep m_min <= m_max, which std::clamp
 * requires.
 */
#include "platform/view/Stepper.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

Stepper::Stepper() : Control(Rect(0, 0, 94, 29)) {}

Stepper::Stepper(Rect frame) : Control(Rect(frame.x(), frame.y(), 94, 29)) {}

void Stepper::setValue(double v) { m_value = std::clamp(v, m_min, m_max); }

void Stepper::setMinimumValue(double v) {
    m_min = v;
    // The limit set last wins: a minimum of 150 over a maximum of 100 lifts the maximum to 150,
    // and the value is then clamped again to fit.
    if (m_max < m_min) m_max = m_min;
    setValue(m_value);
}

void Stepper::setMaximumValue(double v) {
    m_max = v;
    if (m_min > m_max) m_min = m_max;
    setValue(m_value);
}

void Stepper::step(double by) {
    double next = m_value + by;
    // From 99.5 with a step of 1 and a maximum of 100, the result is 100, or the minimum when
    // wrapping; the overshoot isn't carried over.
    if (next > m_max) next = m_wraps ? m_min : m_max;
    if (next < m_min) next = m_wraps ? m_max : m_min;
    // At a limit without wrapping nothing moves, so no value-changed is sent.
    if (next == m_value) return;
    m_value = next;
    sendActionsForControlEvents(ValueChanged);
}

void Stepper::increment() {
    if (isEnabled()) step(m_step);
}

void Stepper::decrement() {
    if (isEnabled()) step(-m_step);
}

void Stepper::onTap(Point local) {
    if (local.x < bounds().width() / 2) step(-m_step);
    else step(m_step);
}

std::string Stepper::dumpText() const {
    std::ostringstream os;
    os << "- " << m_value << " +";
    return os.str();
}

void Stepper::paint(GraphicsContext& ctx) {
    Stepper& st = *this;
    Rect b = st.bounds().inset(0.5, 0.5);
    ctx.saveState();
    ctx.setStrokeColor(paint::kTint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    ctx.strokePath();
    paint::fill(ctx, Rect(b.midX() - 0.5, b.y(), 1, b.height()), paint::kTint);
    double cy = b.midY(), lx = b.x() + b.width() / 4, rx = b.x() + b.width() * 3 / 4;
    // A sign is grey when its half can't move the value. With wrapping on, both halves still work
    // at the limits.
    Color minus = st.value() <= st.minimumValue() && !st.wraps() ? Color::white(0.7) : paint::kTint;
    Color plus = st.value() >= st.maximumValue() && !st.wraps() ? Color::white(0.7) : paint::kTint;
    paint::fill(ctx, Rect(lx - 7, cy - 0.75, 14, 1.5), minus);
    paint::fill(ctx, Rect(rx - 7, cy - 0.75, 14, 1.5), plus);
    paint::fill(ctx, Rect(rx - 0.75, cy - 7, 1.5, 14), plus);
    ctx.restoreState();
}

std::optional<Point> Stepper::pointNamed(const std::string& name) const {
    if (name != "+" && name != "-") return std::nullopt;
    Rect b = bounds();
    // At a width of 94 these are 70.5 and 23.5, on either side of the split at 47 that onTap uses.
    return Point{name == "+" ? b.width() * 0.75 : b.width() * 0.25, b.midY()};
}

}  // namespace platform
