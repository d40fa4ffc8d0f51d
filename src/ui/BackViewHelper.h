#pragma once
// The back bar item: a 33 × 33 button showing "back.png".

#include <functional>
#include <memory>

#include "platform/view/BarButtonItem.h"

namespace qy {

class BackViewHelper {
public:
    // target: kept weakly; action runs on touch-up-inside while the target lives.
    static std::shared_ptr<platform::BarButtonItem> newBackItem(std::weak_ptr<void> target, std::function<void()> action);
};

}  // namespace qy
