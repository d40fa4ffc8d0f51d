/*
 * Sets the greeting's title and gives it a back button that pops the page.
 */
#include "jx/HappyBirthdayController.h"

#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"

namespace qy {

using namespace platform;

void HappyBirthdayController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("祝您生日快乐");
    std::weak_ptr<HappyBirthdayController> weak = std::dynamic_pointer_cast<HappyBirthdayController>(shared_from_this());
    // The handler holds the page weakly: the page owns its navigation item and so the button, and
    // a strong capture would close a cycle that keeps the page alive. Once the page is gone, or
    // when it is in no navigation stack, a tap does nothing.
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto nav = self->navigationController()) nav->popViewController(true);
    }));
}

QY_BINDINGS(HappyBirthdayController) { return Table().outlet("image", &Self::m_image); }

QY_REGISTER_VIEW_CONTROLLER(HappyBirthdayController)

}  // namespace qy
