/*
 * Connects the two text fields by outlet name and registers the cell's class.
 */
#include "jx/JXLoginInputCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

QY_BINDINGS(JXLoginInputCell) {
    return Table().outlet("user", &Self::m_user).outlet("password", &Self::m_password);
}

QY_REGISTER_VIEW(JXLoginInputCell)

}  // namespace qy
