#pragma once
// Recognises a tap (the driver's taps are single, one-finger).

#include <memory>
#include <string>

#include "platform/view/GestureRecognizer.h"

namespace platform {

class TapGestureRecognizer : public GestureRecognizer {
public:
    TapGestureRecognizer() = default;
    std::string className() const override { return "UITapGestureRecognizer"; }
    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int n) { m_taps = n; }
    int numberOfTouchesRequired() const { return m_touches; }
    void setNumberOfTouchesRequired(int n) { m_touches = n; }

    // Offers a tap at a window point: shouldBegin, then Ended and the actions. Answers
    // whether it recognised.
    bool tryTap(Point windowPoint);

private:
    int m_taps = 1;
    int m_touches = 1;
};

}  // namespace platform
