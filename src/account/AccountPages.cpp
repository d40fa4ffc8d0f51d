#include "account/AccountPages.h"

namespace qy::account {

using namespace platform;

std::string textOf(const Value& v) {
    if (v.isText()) return v.text();
    if (v.isNumber()) return v.description();
    return {};
}

void slideView(const std::shared_ptr<View>& view, double distance, bool up) {
    if (!view) return;
    const double movement = up ? -distance : distance;
    View::beginAnimations("anim");
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationDuration(0.3);
    Rect f = view->frame();
    view->setFrame(Rect(f.x(), f.y() + movement, f.width(), f.height()));
    View::commitAnimations();
}

}  // namespace qy::account
