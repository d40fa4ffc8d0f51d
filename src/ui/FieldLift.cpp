#include "ui/FieldLift.h"

#include "platform/view/Keyboard.h"

namespace qy {

using namespace platform;

namespace {
void slide(const std::shared_ptr<View>& view, double dy) {
    View::beginAnimations("lift");
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationDuration(0.3);
    Rect f = view->frame();
    view->setFrame(Rect(f.x(), f.y() + dy, f.width(), f.height()));
    View::commitAnimations();
}
}  // namespace

void FieldLift::editingBegins(const std::shared_ptr<View>& page, const std::shared_ptr<View>& field) {
    editingEnded();
    if (!page || !field) return;
    m_lifted = Keyboard::liftFor(*page, *field);
    m_page = page;
    m_field = field;
    if (m_lifted > 0) slide(page, -m_lifted);
}

void FieldLift::editingEnded(const std::shared_ptr<View>& field) {
    if (field && field != m_field.lock()) return;
    if (auto page = m_page.lock(); page && m_lifted > 0) slide(page, m_lifted);
    m_page.reset();
    m_field.reset();
    m_lifted = 0;
}

}  // namespace qy
