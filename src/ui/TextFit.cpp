/*
 * Fits a label to its text and shifts its siblings: the change in height from fitLabelToText can
 * go to moveViewsBelow as `by`, with the label's old foot as `y`.
 */
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>

#include "platform/view/Label.h"

namespace qy {

using namespace platform;

double fitLabelToText(Label& label, double least) {
    label.setNumberOfLines(0);
    const Rect f = label.frame();
    const double height = std::max(least, std::ceil(label.drawnHeight(f.width())));
    label.setFrame(Rect(f.x(), f.y(), f.width(), height));
    return height - f.height();
}

void moveViewsBelow(View& holder, double y, double by, const View* shrinking) {
    if (by == 0) return;
    for (const auto& sub : holder.subviews()) {
        const Rect s = sub->frame();
        // Half a point of slack for rounding: with y 100, a view at 99.6 still moves.
        if (s.y() < y - 0.5) continue;
        const double height = sub.get() == shrinking ? std::max(0.0, s.height() - by) : s.height();
        sub->setFrame(Rect(s.x(), s.y() + by, s.width(), height));
    }
}

}  // namespace qy
