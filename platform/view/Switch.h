/*
 * Holds the switch's state and its colour when on; drawing and tap handling use these two fields
 * and the fixed size of 51 by 31.
 */
#pragma once
// An on/off switch; a tap flips it and sends value-changed.

#include <string>

#include "platform/view/Control.h"

namespace platform {

class GraphicsContext;

class Switch : public Control {
public:
    bool isNamedByLabelBeside() const override { return true; }
    void paint(GraphicsContext& ctx) override;
    Switch();
    explicit Switch(Rect frame);
    std::string className() const override { return "UISwitch"; }

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    const Color& onTintColor() const { return m_onTint; }
    void setOnTintColor(Color c) { m_onTint = std::move(c); }

    // Must match the size the constructors give, so that sizing to fit leaves the switch as it
    // was.
    Size sizeThatFits(Size) const override { return {51, 31}; }
    std::string dumpText() const override { return m_on ? "on" : "off"; }

protected:
    void onTap(Point local) override;

private:
    bool m_on = false;
    Color m_onTint = Color::rgba(0.3, 0.85, 0.39);
};

}  // namespace platform
