#pragma once
// Drawing pieces the controls share when they paint themselves: the platform's tint and
// hairline colours, a labelled box where a bundle picture is missing, pictures placed by
// content mode, text centred as labels and fields place it, and the background of a bar.

#include <memory>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/view/View.h"

namespace platform {
class GraphicsContext;
class Image;
}  // namespace platform

namespace platform::paint {

extern const Color kTint;
extern const Color kHairline;
extern const Color kPlaceholderText;

// System 7 and later draw flat bars and grey selections.
bool modernLook();
void fill(GraphicsContext& ctx, const Rect& r, const Color& c);
void hairline(GraphicsContext& ctx, double x0, double x1, double y, const Color& c);
// A labelled box where a bundle image is missing, so the gap reads on a screenshot.
void missingImage(GraphicsContext& ctx, const Rect& r, const std::string& name);
// The picture (or its placeholder) stretched over r.
void imageIn(GraphicsContext& ctx, const std::shared_ptr<Image>& img, const Rect& r);
Rect imageRectForContentMode(ContentMode mode, Size img, const Rect& b);
// Where textCentred draws the text in r: its laid-out size, centred vertically and placed
// across by the alignment (what of a label a person sees).
Rect textRectCentred(const std::string& text, const Rect& r, const Font& font, TextAlignment align, LineBreakMode mode,
                     int lines, const std::vector<TextSpan>& boldRuns = {});
// One line (or lines) of text centred vertically in r, as labels and fields place text.
void textCentred(GraphicsContext& ctx, const std::string& text, const Rect& r, const Font& font, const Color& color,
                 TextAlignment align, LineBreakMode mode, int lines, const std::vector<TextSpan>& boldRuns = {});
// A navigation bar, tab bar or toolbar's background and its hairline.
void barBackground(GraphicsContext& ctx, View& bar, const std::shared_ptr<Image>& image, const Color& tint,
                   bool hairlineAtTop);

}  // namespace platform::paint
