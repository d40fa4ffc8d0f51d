#include "jx/JxBcCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

// Keeps the whole ride, including fields that no label shows.
void JxBcCell::setBusInfo(Value ride) { m_busInfo = std::move(ride); }

QY_BINDINGS(JxBcCell) { return labelOutlets(Table(), 1, 8); }
QY_REGISTER_VIEW(JxBcCell)

}  // namespace qy
