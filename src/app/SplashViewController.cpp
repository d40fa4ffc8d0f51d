/*
 * Registers the splash page by name, with no outlets or actions of its own.
 */
#include "app/SplashViewController.h"

#include "platform/view/ClassRegistry.h"

namespace qy {
QY_BINDINGS(ViewController) { return Table(); }

QY_REGISTER_VIEW_CONTROLLER(ViewController)
}  // namespace qy
