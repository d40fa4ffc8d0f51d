#pragma once
// The version row of the about page, made from its interface file.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class VersionCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(VersionCell, platform::InterfaceOwner)
public:
    VersionCell() = default;

    const std::shared_ptr<platform::Label>& version() const { return m_version; }

private:
    std::shared_ptr<platform::Label> m_version;
};

}  // namespace qy
