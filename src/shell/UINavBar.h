#pragma once
// A navigation bar drawn with the picture "top_bar.jpg" scaled over it; an interface file
// may name it as its navigation controller's bar.

#include <string>

#include "platform/view/NavigationBar.h"

namespace qy {

class UINavBar : public platform::NavigationBar {
public:
    UINavBar();
    std::string className() const override { return "UINavBar"; }
};

}  // namespace qy
