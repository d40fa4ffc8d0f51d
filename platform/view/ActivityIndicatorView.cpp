#include "platform/view/ActivityIndicatorView.h"

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) {
    setStyle(style);
    Size s = sizeThatFits({});
    setFrame(Rect(0, 0, s.width, s.height));
    setHidden(true);
    setUserInteractionEnabled(false);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
    m_style = s;
    m_color = s == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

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

}  // namespace platform
