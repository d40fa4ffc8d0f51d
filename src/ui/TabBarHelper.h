#pragma once
// Tab bar items for the module sections.

#include <memory>
#include <string>

#include "platform/view/TabBarItem.h"

namespace qy {

class TabBarHelper {
public:
    static std::shared_ptr<platform::TabBarItem> tabBarItemFor(const std::string& image, const std::string& selected,
                                                               const std::string& title, int tag);
};

}  // namespace qy
