/*
 * Binds the login rows to their interface files and turns the school row's arrow.
 */
#include "jx/JXLoginCells.h"

#include <numbers>

#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

QY_BINDINGS(JXLoginXQCell) {
    return Table().outlet("schoolLabel", &Self::m_schoolLabel).outlet("arrow", &Self::m_arrow);
}

void JXLoginXQCell::animiate(bool up) {
    if (!m_arrow) return;
    View::beginAnimations("arrow");
    // The angle is set outright, not added to the current one, so asking for the same direction
    // twice leaves the arrow where it is.
    m_arrow->setTransform(up ? Transform::rotation(-std::numbers::pi / 2) : Transform::identity());
    View::commitAnimations();
}

QY_BINDINGS(JXLoginInputCell) {
    return Table().outlet("user", &Self::m_user).outlet("password", &Self::m_password);
}

QY_REGISTER_VIEW(JXLoginXQCell)
QY_REGISTER_VIEW(JXLoginInputCell)

}  // namespace qy
