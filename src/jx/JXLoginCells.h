#pragma once
// The two rows of the school login form, each made from its own interface file: the school
// row (name and an arrow that turns while the picker is open) and the user name and
// password row (the ticket login uses that one too).

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"

namespace qy {

class JXLoginXQCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(JXLoginXQCell, platform::InterfaceOwner)
public:
    const std::shared_ptr<platform::Label>& schoolLabel() const { return m_schoolLabel; }
    const std::shared_ptr<platform::ImageView>& arrow() const { return m_arrow; }
    // Up: the arrow turns a quarter anticlockwise; down: back to rest.
    void animiate(bool up);

private:
    std::shared_ptr<platform::Label> m_schoolLabel;
    std::shared_ptr<platform::ImageView> m_arrow;
};

class JXLoginInputCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(JXLoginInputCell, platform::InterfaceOwner)
public:
    const std::shared_ptr<platform::TextField>& user() const { return m_user; }
    const std::shared_ptr<platform::TextField>& password() const { return m_password; }

private:
    std::shared_ptr<platform::TextField> m_user;
    std::shared_ptr<platform::TextField> m_password;
};

}  // namespace qy
