#pragma once
// The keyboard the platform shows while a field on screen is being edited: 216 points at the
// bottom of the screen, with the field's accessory bar (the keyboard bar) right above it.
// Pages scroll what is edited above it; alerts, sheets and toasts stand above it.

#include <optional>

#include "platform/geometry/Geometry.h"

namespace platform {

class View;

class Keyboard {
public:
    static constexpr double kHeight = 216;
    // The keyboard and its bar in window coordinates, or none when no visible view of the key
    // window is being edited.
    static std::optional<Rect> frame();
    // The top of the keyboard's bar, or the screen's bottom when there is no keyboard.
    static double top();
    // The view being edited when the keyboard shows (none otherwise).
    static std::shared_ptr<View> editedView();
};

}  // namespace platform
