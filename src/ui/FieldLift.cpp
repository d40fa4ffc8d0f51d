/*
 * Keeps an edited field visible in two ways: FieldLift moves the whole page view up, while
 * FieldScroll enlarges a scroll view's bottom inset and scrolls to the field's row. Both remember
 * the amount they applied and later take back just that amount, rather than restoring a saved
 * frame or inset. Views are held weakly, so one that has gone is simply forgotten.
 */
#include "ui/FieldLift.h"

#include <algorithm>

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
    // Takes back any earlier lift first, so the new one is measured from the page's resting frame
    // and lifts do not add up.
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

namespace {
constexpr double kRowGap = 4;  // kept clear above and below the field's row

// The field's row in the scroll view's content: the field and what stands beside it.
Rect rowOf(const View& field, const ScrollView& scroll) {
    Rect row = field.frame();
    if (auto holder = field.superview()) {
        for (const auto& other : holder->subviews()) {
            if (other.get() == &field || other->isHidden()) continue;
            const Rect o = other->frame();
            const double overlap = std::min(row.maxY(), o.maxY()) - std::max(row.minY(), o.minY());
            // A view joins the row when at least half its height overlaps it. For a row from 100
            // to 130, a 40-high view at 110 overlaps by 20 and joins; at 120 it overlaps by 10 and
            // does not. The row grows as views join, and later ones are compared with the grown
            // row.
            if (overlap < o.height() / 2) continue;
            const double x0 = std::min(row.minX(), o.minX()), y0 = std::min(row.minY(), o.minY());
            row = Rect(x0, y0, std::max(row.maxX(), o.maxX()) - x0, std::max(row.maxY(), o.maxY()) - y0);
        }
        // The frames so far are in the holder's coordinates; the content offset can only be
        // compared with the scroll view's.
        row = holder->convertRectToView(row, &scroll);
    }
    return Rect(row.x(), row.y() - kRowGap, row.width(), row.height() + 2 * kRowGap);
}
}  // namespace

void FieldScroll::editingBegins(const std::shared_ptr<ScrollView>& scroll, const std::shared_ptr<View>& field) {
    const auto keyboard = Keyboard::frame();
    if (!scroll || !field || !keyboard) return;
    // Another scroll view gets its inset back first; the same one keeps its room, which is
    // adjusted below.
    if (m_scroll.lock() != scroll) editingEnded();
    const Rect frame = scroll->convertRectToView(scroll->bounds(), nullptr);
    // Zero when the keyboard starts below the scroll view, and at most the scroll view's whole
    // height.
    const double covered = std::clamp(frame.maxY() - keyboard->minY(), 0.0, frame.height());
    EdgeInsets inset = scroll->contentInset();
    // Adds only the change since last time: with 200 already given and 250 covered now, the inset
    // grows by 50.
    inset.bottom += covered - m_room;
    scroll->setContentInset(inset);
    m_room = covered;
    m_scroll = scroll;
    m_field = field;
    // the least scrolling that shows the row in the part above the keyboard
    const Rect row = rowOf(*field, *scroll);
    Point at = scroll->contentOffset();
    const double seen = frame.height() - covered;
    // With 200 points visible at offset 0, a row from 250 to 290 moves the offset to 90. The top
    // is tested last, so a row taller than the visible part shows its top.
    if (row.maxY() > at.y + seen) at.y = row.maxY() - seen;
    if (row.minY() < at.y) at.y = row.minY();
    scroll->setContentOffset(scroll->clampedOffset(at), true);
}

void FieldScroll::editingEnded(const std::shared_ptr<View>& field) {
    if (field && field != m_field.lock()) return;
    if (auto scroll = m_scroll.lock(); scroll && m_room > 0) {
        EdgeInsets inset = scroll->contentInset();
        inset.bottom -= m_room;
        scroll->setContentInset(inset);
        // Without the room the offset may lie past the end of the content, so it is clamped again.
        scroll->setContentOffset(scroll->clampedOffset(scroll->contentOffset()), true);
    }
    m_scroll.reset();
    m_field.reset();
    m_room = 0;
}

}  // namespace qy
