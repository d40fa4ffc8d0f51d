#include "shell/VersionCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

bool VersionCell::bindOutlet(const std::string& name, const std::shared_ptr<platform::View>& view) {
    if (name != "version") return false;
    m_version = std::dynamic_pointer_cast<platform::Label>(view);
    return true;
}

QY_REGISTER_VIEW(VersionCell)

}  // namespace qy
