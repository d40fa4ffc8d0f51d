#pragma once
// The user name and password row of the school login and of the ticket login, made from its
// interface file.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"

namespace qy {

class JXLoginInputCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(JXLoginInputCell, platform::InterfaceOwner)
public:
    JXLoginInputCell() = default;

    const std::shared_ptr<platform::TextField>& user() const { return m_user; }
    const std::shared_ptr<platform::TextField>& password() const { return m_password; }

private:
    std::shared_ptr<platform::TextField> m_user;
    std::shared_ptr<platform::TextField> m_password;
};

}  // namespace qy
