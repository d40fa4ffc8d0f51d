/*
 * Estimates a callout's width from the length of its title, without measuring the text itself.
 */
#include "bus/CaloutView.h"

#include <algorithm>

#include "platform/core/Utf8.h"
#include "platform/geometry/TextMetrics.h"

namespace qy {

float CaloutView::caltWithFixed(const std::optional<std::string>& text) {
    if (!text) return kMinimumWidth;
    const double perCharacter = platform::TextMetrics::lineHeight(platform::Font::boldSystem(13));
    // If the line height were 16, five characters would give 80, while four would give 64 and be
    // raised to 79.
    return std::max(kMinimumWidth, float(perCharacter * double(platform::utf8::length(*text))));
}

}  // namespace qy
