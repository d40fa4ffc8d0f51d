#pragma once
// The head of both line pages: the terminals that lift and settle with each redraw, and the
// loop mark that takes the direction button's place on a line that has no second direction.

#include <functional>
#include <memory>

#include "platform/core/Value.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"

namespace qy::bus {

// Hides the button and fades the mark in; nothing shows the button again.
void showLoopMark(const std::shared_ptr<platform::Button>& button, const std::shared_ptr<platform::ImageView>& mark);

// Lifts both labels 21 points over a second, then brings them back to their resting frames
// and names the first and last station of the list the page holds by then.
void animateTerminals(const std::shared_ptr<platform::Label>& start, const std::shared_ptr<platform::Label>& end,
                      platform::Rect startHome, platform::Rect endHome, std::function<platform::Value()> stations);

}  // namespace qy::bus
