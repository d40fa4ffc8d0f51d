#pragma once
// A page's view lifted while one of its fields is edited: just as far as the field needs to
// stand above the keyboard and its bar (never so far that it passes under the bars above the
// page), over 0.3 seconds, and back down by as much when the editing ends.

#include <memory>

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

}  // namespace qy
