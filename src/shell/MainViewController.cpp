#include "shell/MainViewController.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

void MainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿");
}

QY_REGISTER_VIEW_CONTROLLER(MainViewController)

}  // namespace qy
