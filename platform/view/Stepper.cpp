#include "platform/view/Stepper.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

Stepper::Stepper() : Control(Rect(0, 0, 94, 29)) {}

Stepper::Stepper(Rect frame) : Control(Rect(frame.x(), frame.y(), 94, 29)) {}

void Stepper::setValue(double v) { m_value = std::clamp(v, m_min, m_max); }

void Stepper::setMinimumValue(double v) {
    m_min = v;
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
    if (next > m_max) next = m_wraps ? m_min : m_max;
    if (next < m_min) next = m_wraps ? m_max : m_min;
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

}  // namespace platform
