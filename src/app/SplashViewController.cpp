#include "app/SplashViewController.h"

#include "platform/view/ClassRegistry.h"

namespace qy {
QY_REGISTER_VIEW_CONTROLLER(ViewController)
}  // namespace qy
