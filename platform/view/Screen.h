#pragma once
// The main screen: its size in points and its scale. A test or the program chooses the
// device it plays (the app's layout and its tall-screen interface files depend on both).

#include "platform/view/Geometry.h"

namespace platform {

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return Rect(0, 0, m_size.width, m_size.height); }
    // The bounds less the status bar (20 points at the top).
    Rect applicationFrame() const { return Rect(0, 20, m_size.width, m_size.height - 20); }
    double scale() const { return m_scale; }

    void setSize(Size size) { m_size = size; }
    void setScale(double scale) { m_scale = scale > 0 ? scale : 1; }
    // Back to the default device: 320 x 568 points at scale 2.
    void reset();

private:
    Screen() = default;
    Size m_size{320, 568};
    double m_scale = 2;
};

}  // namespace platform
