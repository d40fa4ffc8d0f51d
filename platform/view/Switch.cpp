/*
 * Draws an on/off switch and flips it when tapped. onTap and setOn both write m_on, which paint
 * reads to choose the track and the side of the knob, but setOn sends no value-changed.
 */
#include "platform/view/Switch.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

namespace platform {

Switch::Switch() : Control(Rect(0, 0, 51, 31)) {}

// the platform's switch keeps its own size whatever frame it is given
Switch::Switch(Rect frame) : Control(Rect(frame.x(), frame.y(), 51, 31)) {}

void Switch::setOn(bool on, bool) { m_on = on; }

void Switch::onTap(Point) {
    // Flipped before the actions, so a handler that calls isOn gets the new state.
    m_on = !m_on;
    sendActionsForControlEvents(ValueChanged);
}

void Switch::paint(GraphicsContext& ctx) {
    Switch& sw = *this;
    Rect b = sw.bounds();
    Rect track(b.x(), b.y(), std::min(51.0, b.width()), std::min(31.0, b.height()));
    double r = track.height() / 2;
    ctx.saveState();
    if (sw.isOn()) {
        ctx.setFillColor(sw.onTintColor());
        ctx.beginPath();
        ctx.addRoundedRect(track, r);
        ctx.fillPath();
    } else {
        ctx.setFillColor(Color::white());
        ctx.setStrokeColor(Color::white(0.85));
        ctx.setLineWidth(1.5);
        ctx.beginPath();
        // The inset is half the line width, which keeps the outline within the track.
        ctx.addRoundedRect(track.inset(0.75, 0.75), r);
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(track.inset(0.75, 0.75), r);
        ctx.strokePath();
    }
    double knob = track.height() - 3;
    // The knob keeps a 1.5 margin: on a 51 by 31 track it is 28 across, and starts at 1.5 when off
    // and 21.5 when on.
    double kx = sw.isOn() ? track.maxX() - knob - 1.5 : track.x() + 1.5;
    // Set after the track is drawn so that the shadow falls from the knob alone; restoreState
    // removes it.
    ctx.setShadow({0, 1.5}, 3, Color::black().withAlpha(0.3));
    ctx.setFillColor(Color::white());
    ctx.beginPath();
    ctx.addEllipse(Rect(kx, track.y() + 1.5, knob, knob));
    ctx.fillPath();
    ctx.restoreState();
}

}  // namespace platform
