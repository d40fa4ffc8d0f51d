#pragma once
// The rows of the lesson-booking tab: a selector row (caption and chosen value), a result
// row, and the rounded coach picker view.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class JxYySelectPickerCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(JxYySelectPickerCell, platform::InterfaceOwner)
public:
    // The first object of the interface file "JxYySelectPickerCell" (never none).
    static std::shared_ptr<JxYySelectPickerCell> load();

    const std::shared_ptr<platform::Label>& first() const { return m_first; }
    const std::shared_ptr<platform::Label>& second() const { return m_second; }
    const std::shared_ptr<platform::ImageView>& arrow() const { return m_arrow; }

private:
    std::shared_ptr<platform::Label> m_first;
    std::shared_ptr<platform::Label> m_second;
    std::shared_ptr<platform::ImageView> m_arrow;
};

class JxYyListCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(JxYyListCell, platform::InterfaceOwner)
public:
    static std::shared_ptr<JxYyListCell> load();

    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }

private:
    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<platform::Button> m_button;
};

class TeachersPicker : public platform::View, public platform::InterfaceOwner {
    QY_CLASS(TeachersPicker, platform::InterfaceOwner)
public:
    // From the interface file "TeachersPicker": rounded, dark gray border, clipped.
    static std::shared_ptr<TeachersPicker> load();
    // Turns the picture a quarter turn anticlockwise (up) or back.
    void animiate(bool up);

    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }

private:
    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<platform::ImageView> m_imageView;
};

}  // namespace qy
