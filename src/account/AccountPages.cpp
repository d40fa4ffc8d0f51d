/*
 * Animates a view's vertical shift by changing its frame inside an animation block.
 */
#include "account/AccountPages.h"

namespace qy::account {

using namespace platform;

void slideView(const std::shared_ptr<View>& view, double distance, bool up) {
    if (!view) return;
    // y grows downwards: with distance 80, up takes y from 0 to -80.
    const double movement = up ? -distance : distance;
    View::beginAnimations("anim");
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationDuration(0.3);
    Rect f = view->frame();
    view->setFrame(Rect(f.x(), f.y() + movement, f.width(), f.height()));
    View::commitAnimations();
}

}  // namespace qy::account
