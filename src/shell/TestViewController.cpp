/*
 * Connects the two button outlets by name and registers the class so it can be created by name.
 */
#include "shell/TestViewController.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

QY_BINDINGS(TestViewController) { return Table().outlet("btn1", &Self::m_btn1).outlet("btn2", &Self::m_btn2); }

QY_REGISTER_VIEW_CONTROLLER(TestViewController)

}  // namespace qy
