/*
 * Sets up a titled page: after the base class has loaded the view, its back item is replaced by
 * one that runs this page's back(), which pops the navigation stack.
 */
#include "travel/TravViewController.h"

#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(TravViewController) { return Table(); }

void TravViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e旅-旅游出行");
    setBackItem(*this);
}

void TravViewController::back() { popPage(*this); }

QY_REGISTER_VIEW_CONTROLLER(TravViewController)

}  // namespace qy
