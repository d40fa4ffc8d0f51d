#include "travel/TravViewController.h"

#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(TravViewController) { return Table(); }

void TravViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e旅-旅游出行");
    setBackItem(*this);
    if (auto picture = imageView()) {
        double barHeight = 44;
        if (auto nav = navigationController(); nav && nav->navigationBar()) barHeight = nav->navigationBar()->frame().height();
        Rect f = picture->frame();
        picture->setFrame(Rect(0, barHeight, f.width(), f.height()));
    }
}

void TravViewController::back() { popPage(*this); }

QY_REGISTER_VIEW_CONTROLLER(TravViewController)

}  // namespace qy
