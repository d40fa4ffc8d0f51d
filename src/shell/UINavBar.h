#pragma once
// A navigation bar drawn with the picture "top_bar.jpg" scaled over it; an interface file
// may name it as its navigation controller's bar.

#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/NavigationBar.h"

namespace qy {

class UINavBar : public platform::NavigationBar {
    QY_VIEW_CLASS(UINavBar, platform::NavigationBar)
public:
    UINavBar();
};

}  // namespace qy
