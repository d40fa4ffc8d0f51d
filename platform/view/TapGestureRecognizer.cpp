/*
 * Moves to Ended before sending the actions, or does neither when begin refuses.
 */
#include "platform/view/TapGestureRecognizer.h"

namespace platform {

bool TapGestureRecognizer::tryTap(Point windowPoint) {
    if (!begin(windowPoint)) return false;
    setState(GestureRecognizerState::Ended);
    sendActions();
    return true;
}

}  // namespace platform
