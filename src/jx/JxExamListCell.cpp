/*
 * Passes 0 and 5 to labelOutlets to bind the record labels.
 */
#include "jx/JxExamListCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

QY_BINDINGS(JxExamListCell) { return labelOutlets(Table(), 0, 5); }
QY_REGISTER_VIEW(JxExamListCell)

}  // namespace qy
