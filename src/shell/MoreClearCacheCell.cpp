#include "shell/MoreClearCacheCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

bool MoreClearCacheCell::bindOutlet(const std::string& name, const std::shared_ptr<platform::View>& view) {
    if (name == "cacheLabel") {
        m_cacheLabel = std::dynamic_pointer_cast<platform::Label>(view);
        return true;
    }
    if (name == "leftImageView") {
        m_leftImageView = std::dynamic_pointer_cast<platform::ImageView>(view);
        return true;
    }
    return false;
}

QY_REGISTER_VIEW(MoreClearCacheCell)

}  // namespace qy
