#pragma once
// Small helpers shared by the three account pages.

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/view/View.h"

namespace qy::account {

// Moves a page's whole view up (or back down) by `distance` points over 0.3 seconds,
// beginning from what is on screen now.
void slideView(const std::shared_ptr<platform::View>& view, double distance, bool up);

}  // namespace qy::account
