/*
 * Ties the view's hidden flag to whether it is animating, and paints twelve bars in a ring. Both
 * constructors leave it stopped and hidden until startAnimating. The angles depend on the bar's
 * number alone, so painting keeps no state between calls.
 */
#include "platform/view/ActivityIndicatorView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) {
    setStyle(style);
    // The size follows from the style, so the style must be set first.
    Size s = sizeThatFits({});
    setFrame(Rect(0, 0, s.width, s.height));
    setHidden(true);
    setUserInteractionEnabled(false);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

// Also replaces a colour set earlier.
void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
    m_style = s;
    m_color = s == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

// While stopped this acts at once: turning it off shows the still spinner.
void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    m_hidesWhenStopped = on;
    if (!m_animating) setHidden(on);
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped) setHidden(true);
}

void ActivityIndicatorView::paint(GraphicsContext& ctx) {
    ActivityIndicatorView& ai = *this;
    if (!ai.isAnimating() && ai.hidesWhenStopped()) return;
    Rect b = ai.bounds();
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    Color c = ai.color();
    if (ai.style() == ActivityIndicatorStyle::Gray && c == Color::white()) c = Color::gray();
    ctx.saveState();
    ctx.translate(b.midX(), b.midY());
    for (int i = 0; i < 12; ++i) {
        ctx.saveState();
        ctx.rotate(i * M_PI / 6);
        // Opacity climbs from 0.3125 of the colour's alpha at the first bar to all of it at the
        // twelfth.
        ctx.setFillColor(c.withAlpha(c.a * (0.25 + 0.75 * (i + 1) / 12.0)));
        ctx.beginPath();
        // In a 20 x 20 view the radius is 10, so a bar is 1.8 wide and 5 long, reaching the rim.
        double w = std::max(1.5, radius * 0.18);
        ctx.addRoundedRect(Rect(-w / 2, -radius, w, radius * 0.5), w / 2);
        ctx.fillPath();
        ctx.restoreState();
    }
    ctx.restoreState();
}

}  // namespace platform
