#pragma once
// Minus and plus halves; a tap on one steps the value within its range (value-changed).

#include <string>

#include "platform/view/Control.h"

namespace platform {

class GraphicsContext;

class Stepper : public Control {
public:
    // Its minus half by "-", its plus half by "+".
    std::optional<Point> pointNamed(const std::string& name) const override;
    void paint(GraphicsContext& ctx) override;
    Stepper();
    explicit Stepper(Rect frame);
    std::string className() const override { return "UIStepper"; }

    double value() const { return m_value; }
    void setValue(double v);
    double minimumValue() const { return m_min; }
    void setMinimumValue(double v);
    double maximumValue() const { return m_max; }
    void setMaximumValue(double v);
    double stepValue() const { return m_step; }
    void setStepValue(double v) { if (v > 0) m_step = v; }
    bool wraps() const { return m_wraps; }
    void setWraps(bool on) { m_wraps = on; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool on) { m_continuous = on; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool on) { m_autorepeat = on; }

    // The buttons as a person presses them.
    void increment();
    void decrement();

    Size sizeThatFits(Size) const override { return {94, 29}; }
    std::string dumpText() const override;

protected:
    void onTap(Point local) override;

private:
    void step(double by);
    double m_value = 0, m_min = 0, m_max = 100, m_step = 1;
    bool m_wraps = false, m_continuous = true, m_autorepeat = true;
};

}  // namespace platform
