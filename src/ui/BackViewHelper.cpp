/*
 * Builds the back bar item from an image button whose tap runs the caller's action.
 */
#include "ui/BackViewHelper.h"

#include "platform/draw/Image.h"
#include "platform/view/Button.h"

namespace qy {

using namespace platform;

std::shared_ptr<BarButtonItem> BackViewHelper::newBackItem(std::weak_ptr<void> target, std::function<void()> action) {
    auto button = std::make_shared<Button>(Rect(0, 0, 33, 33));
    button->setImage(Image::named("back.png"), StateNormal);
    button->identifier = "back";
    button->addTarget(std::shared_ptr<void>(), [target, action](const std::shared_ptr<Control>&) {
        // The button gets a null target, so this check is what ties the tap to the page's life; an
        // empty action is skipped because calling it would throw.
        if (!target.expired() && action) action();
    }, TouchUpInside, "back");
    return std::make_shared<BarButtonItem>(button);
}

}  // namespace qy
