#pragma once
// The bus search page's field with suggestions. While it has the focus (`tablehv`) it can
// slide a chosen view (`want`) 30 points up, so the suggestions under a low field stay in
// sight, and back down when it loses the focus.

#include <memory>

#include "platform/view/AutocompleteTextField.h"
#include "platform/view/Bindings.h"

namespace qy {

class BusAutoCompleteField : public platform::AutocompleteTextField {
    QY_VIEW_CLASS(BusAutoCompleteField, platform::AutocompleteTextField)
public:
    bool tablehv() const { return m_tablehv; }
    void setTablehv(bool on) { m_tablehv = on; }
    std::shared_ptr<platform::View> want() const { return m_want.lock(); }
    void setWant(const std::shared_ptr<platform::View>& v) { m_want = v; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Slides `want` up while the field has the focus and down after (only from 0 to -30 and
    // back; any other place stays).
    void animateTextField();

private:
    bool m_tablehv = false;
    std::weak_ptr<platform::View> m_want;  // not owned: a view of the page
    platform::Color m_savedShadowColor = platform::Color::black();
    double m_savedShadowOpacity = 0;
};

}  // namespace qy
