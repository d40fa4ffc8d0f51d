/*
 * Gives the suggestion row an orange gradient behind it when selected. The gradient is built once
 * in the constructor, from whatever bounds the cell has then, and layoutSubviews later brings it
 * to the row's real size.
 */
#include "bus/DEMOCustomAutoCompleteCell.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {
const Color kOrange = Color::rgba(1, 0.5, 0);
const Color kDeepOrange = Color::rgb255(225, 100, 0);
}  // namespace

DEMOCustomAutoCompleteCell::DEMOCustomAutoCompleteCell() : TableViewCell(TableViewCellStyle::Default) { initialize(); }

void DEMOCustomAutoCompleteCell::initialize() { setSelectedBackgroundView(orangeSelectedBackgroundView()); }

// Makes a new view on each call and doesn't install it; initialize does that.
std::shared_ptr<View> DEMOCustomAutoCompleteCell::orangeSelectedBackgroundView() const {
    auto view = std::make_shared<View>(bounds());
    auto gradient = std::make_shared<Layer>();
    gradient->isGradient = true;
    gradient->frame = bounds();
    gradient->gradientColors = {kOrange, kDeepOrange};
    view->layer().addSublayer(gradient);
    return view;
}

void DEMOCustomAutoCompleteCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // the cell is made before the table gives it its row's size
    if (auto bg = selectedBackgroundView()) {
        bg->setFrame(bounds());
        // The gradient is a sublayer with its own frame, which setting the view's frame doesn't
        // change, so it is resized separately or it would keep the size it was built with.
        for (auto& layer : bg->layer().sublayers()) layer->frame = bounds();
    }
}

QY_REGISTER_VIEW(DEMOCustomAutoCompleteCell)

}  // namespace qy
