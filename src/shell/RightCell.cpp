/*
 * Shortens the contact row by hiding tagged subviews, and turns a tap on a number button into a
 * "tel:" address for the system to open.
 */
#include "shell/RightCell.h"

#include "platform/core/Log.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

void RightCell::hiddenOther() {
    // Tags with no view are skipped, and the row itself is left visible should its own tag fall in
    // the range.
    for (int tag = kFirstHiddenTag; tag <= kLastHiddenTag; ++tag)
        if (auto v = viewWithTag(tag); v && v.get() != this) v->setHidden(true);
}

void RightCell::tel(const std::shared_ptr<Button>& sender) {
    if (!sender) return;
    const std::string url = "tel:" + sender->titleLabel()->text();
    Log::debug("about", "make call, URL=" + url);
    Application::shared().openURL(url);
}

QY_BINDINGS(RightCell) { return Table().action("tel:", &Self::tel); }

QY_REGISTER_VIEW(RightCell)

}  // namespace qy
