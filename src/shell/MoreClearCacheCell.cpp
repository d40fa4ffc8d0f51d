/*
 * Ties the row's label and icon outlets to its two members and registers the class as a view.
 */
#include "shell/MoreClearCacheCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

QY_BINDINGS(MoreClearCacheCell) {
    return Table().outlet("cacheLabel", &Self::m_cacheLabel).outlet("leftImageView", &Self::m_leftImageView);
}

QY_REGISTER_VIEW(MoreClearCacheCell)

}  // namespace qy
