/*
 * Connects the cell's "version" label outlet and registers the view class.
 */
#include "shell/VersionCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

QY_BINDINGS(VersionCell) { return Table().outlet("version", &Self::m_version); }

QY_REGISTER_VIEW(VersionCell)

}  // namespace qy
