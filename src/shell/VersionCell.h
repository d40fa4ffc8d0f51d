#pragma once
// The version row of the about page, made from its interface file.

#include <memory>
#include <string>

#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class VersionCell : public platform::TableViewCell, public platform::InterfaceOwner {
public:
    VersionCell() = default;
    std::string className() const override { return "VersionCell"; }

    const std::shared_ptr<platform::Label>& version() const { return m_version; }

    bool bindOutlet(const std::string& name, const std::shared_ptr<platform::View>& view) override;

private:
    std::shared_ptr<platform::Label> m_version;
};

}  // namespace qy
