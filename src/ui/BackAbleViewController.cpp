/*
 * Gives a page a back button that pops its navigation stack. The base setup runs first, and the
 * item set afterwards replaces the base one, so a tap reaches the virtual back overload taking a
 * sender, not back().
 */
#include "ui/BackAbleViewController.h"

#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"

namespace qy {

QY_BINDINGS(BackAbleViewController) { return Table(); }

void BackAbleViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<BackAbleViewController>(weak.lock())) self->back(nullptr);
    }));
}

void BackAbleViewController::back(const std::shared_ptr<platform::View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

}  // namespace qy
