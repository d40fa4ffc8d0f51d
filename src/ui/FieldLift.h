#pragma once
// A page's view lifted while one of its fields is edited: just as far as the field needs to
// stand above the keyboard and its bar (never so far that it passes under the bars above the
// page), over 0.3 seconds, and back down by as much when the editing ends.

#include <memory>

#include "platform/view/ScrollView.h"
#include "platform/view/View.h"

namespace qy {

class FieldLift {
public:
    void editingBegins(const std::shared_ptr<platform::View>& page, const std::shared_ptr<platform::View>& field);
    // Back down; with a field, only when that field is the one the page was lifted for (the
    // next field's editing may begin before the last one's ends).
    void editingEnded(const std::shared_ptr<platform::View>& field = nullptr);
    double lifted() const { return m_lifted; }

private:
    std::weak_ptr<platform::View> m_page;
    std::weak_ptr<platform::View> m_field;
    double m_lifted = 0;
};

// A form in a scroll view kept in reach while one of its fields is edited: the scroll view
// leaves room at its bottom for what the keyboard and its bar cover of it, so a drag brings
// every field above them and no further, and scrolls the field's row (with a button beside the
// field) into the part above them. The room goes again when the editing ends.
class FieldScroll {
public:
    // Once `field` is being edited (the keyboard is up for it).
    void editingBegins(const std::shared_ptr<platform::ScrollView>& scroll, const std::shared_ptr<platform::View>& field);
    // With a field, only when that field is the one the room was made for.
    void editingEnded(const std::shared_ptr<platform::View>& field = nullptr);
    double room() const { return m_room; }

private:
    std::weak_ptr<platform::ScrollView> m_scroll;
    std::weak_ptr<platform::View> m_field;
    double m_room = 0;
};

}  // namespace qy
