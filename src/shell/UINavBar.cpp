/*
 * Gives the bar its background picture on construction and registers the view class.
 */
#include "shell/UINavBar.h"

#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

UINavBar::UINavBar() { setBackgroundImage(platform::Image::named("top_bar.jpg")); }

QY_REGISTER_VIEW(UINavBar)

}  // namespace qy
