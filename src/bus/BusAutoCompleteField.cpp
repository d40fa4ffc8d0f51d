/*
 * Ties the field's focus to the place of another view: taking the focus saves the shadow and
 * slides `want` up, and losing it restores both. m_tablehv must be set before animateTextField,
 * which reads it to choose the direction.
 */
#include "bus/BusAutoCompleteField.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {
constexpr double kSlide = 30;
}

bool BusAutoCompleteField::becomeFirstResponder() {
    // A second call while editing must not save the shadow again, or the look of the focused field
    // could replace the one to restore.
    if (isEditing()) return AutocompleteTextField::becomeFirstResponder();
    m_savedShadowColor = layer().shadowColor;
    m_savedShadowOpacity = layer().shadowOpacity;
    m_tablehv = true;
    animateTextField();
    // the platform field asks for suggestions for the text already there as it takes the focus
    return AutocompleteTextField::becomeFirstResponder();
}

bool BusAutoCompleteField::resignFirstResponder() {
    if (!isEditing()) return AutocompleteTextField::resignFirstResponder();
    layer().shadowColor = m_savedShadowColor;
    layer().shadowOpacity = m_savedShadowOpacity;
    closeAutoCompleteTable();
    m_tablehv = false;
    animateTextField();
    return AutocompleteTextField::resignFirstResponder();
}

void BusAutoCompleteField::animateTextField() {
    auto view = want();
    if (!view) return;
    // The exact start positions guard against adding up: a view at 0 goes to -30 and one at -30
    // goes back to 0, while a repeated call in the same state finds no match and moves nothing.
    const Rect f = view->frame();
    double dy = 0;
    if (m_tablehv && f.y() == 0) dy = -kSlide;
    else if (!m_tablehv && f.y() == -kSlide) dy = kSlide;
    if (dy == 0) return;
    // The animation block holds the view weakly, since the page owns it and may drop it first.
    std::weak_ptr<View> weak = view;
    AnimationOptions options;
    options.beginFromCurrentState = true;
    View::animate(0.3, 0, AnimationCurve::EaseInOut, options, [weak, dy] {
        if (auto v = weak.lock()) {
            Rect r = v->frame();
            v->setFrame(Rect(r.x(), r.y() + dy, r.width(), r.height()));
        }
    });
}

QY_REGISTER_VIEW(BusAutoCompleteField)

}  // namespace qy
