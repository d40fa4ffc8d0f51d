#include "platform/view/Switch.h"

namespace platform {

Switch::Switch() : Control(Rect(0, 0, 51, 31)) {}

// the platform's switch keeps its own size whatever frame it is given
Switch::Switch(Rect frame) : Control(Rect(frame.x(), frame.y(), 51, 31)) {}

void Switch::setOn(bool on, bool) { m_on = on; }

void Switch::onTap(Point) {
    m_on = !m_on;
    sendActionsForControlEvents(ValueChanged);
}

}  // namespace platform
