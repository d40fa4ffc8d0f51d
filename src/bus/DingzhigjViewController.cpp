/*
 * Sets the title of a page that adds no outlets or actions to its base class.
 */
#include "bus/DingzhigjViewController.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

void DingzhigjViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("定制公交");
}

QY_BINDINGS(DingzhigjViewController) { return Table(); }
QY_REGISTER_VIEW_CONTROLLER(DingzhigjViewController)

}  // namespace qy
