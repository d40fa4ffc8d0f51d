#include "travel/TravelPageHelpers.h"

#include "platform/view/BarButtonItem.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/TabBarController.h"
#include "ui/BackViewHelper.h"

namespace qy::travel {

using namespace platform;

void showBackOnTabBar(BaseTabViewController& page, const std::shared_ptr<TabBarController>& tabBar) {
    if (!tabBar) return;
    auto item = tabBar->navigationItem();
    if (!item->leftBarButtonItem()) {
        std::weak_ptr<ViewController> weak = page.weak_from_this();
        item->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
            if (auto self = std::dynamic_pointer_cast<BaseTabViewController>(weak.lock())) self->back(nullptr);
        }));
    }
    if (auto left = item->leftBarButtonItem(); left && left->customView()) left->customView()->setHidden(false);
}

}  // namespace qy::travel
