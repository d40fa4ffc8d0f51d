#include "platform/view/Painting.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DeviceProfile.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/geometry/TextMetrics.h"

namespace platform::paint {

const Color kTint = Color::rgba(0, 0.48, 1);
const Color kHairline = Color::white(0.7);
const Color kPlaceholderText = Color::white(0.7);

bool modernLook() { return DeviceProfile::current().systemVersionNumber() >= 7; }

void fill(GraphicsContext& ctx, const Rect& r, const Color& c) { ctx.fillRectWithColor(r, c); }

void hairline(GraphicsContext& ctx, double x0, double x1, double y, const Color& c) {
    fill(ctx, Rect(x0, y, x1 - x0, 0.5), c);
}

void missingImage(GraphicsContext& ctx, const Rect& r, const std::string& name) {
    if (r.isEmpty()) return;
    ctx.saveState();
    // Keeps the cross and the name inside r; the restore at the end lifts the clip again.
    ctx.clipToRect(r);
    fill(ctx, r, Color::white(0.9));
    ctx.setStrokeColor(Color::white(0.6));
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRect(r.inset(0.5, 0.5));
    ctx.moveTo(r.origin);
    ctx.lineTo({r.maxX(), r.maxY()});
    ctx.moveTo({r.maxX(), r.minY()});
    ctx.lineTo({r.minX(), r.maxY()});
    ctx.strokePath();
    if (!name.empty() && r.height() >= 8) {
        // A quarter of the height, held between 6 and 11: a box 40 high gets size 10, one 100 high
        // gets 11.
        Font f = Font::system(std::clamp(r.height() / 4, 6.0, 11.0));
        double lh = TextMetrics::lineHeight(f);
        // A nearly opaque band covers the cross behind the name so that it can be read.
        fill(ctx, Rect(r.x(), r.midY() - lh / 2, r.width(), lh), Color::white(0.9, 0.85));
        ctx.drawText(name, Rect(r.x() + 1, r.midY() - lh / 2, r.width() - 2, lh), f, Color::white(0.35),
                     TextAlignment::Center, LineBreakMode::TruncateMiddle, 1);
    }
    ctx.restoreState();
}

void imageIn(GraphicsContext& ctx, const std::shared_ptr<Image>& img, const Rect& r) {
    if (!img) return;
    if (img->missing) {
        missingImage(ctx, r, img->name);
        return;
    }
    ctx.drawImage(*img, r);
}

// Gives the place of the whole image, which may reach beyond b; cutting it off is left to the
// caller.
Rect imageRectForContentMode(ContentMode mode, Size img, const Rect& b) {
    // An image without a size has no proportions, and the divisions below would be by zero.
    if (img.width <= 0 || img.height <= 0) return b;
    auto centred = [&](double w, double h) { return Rect(b.midX() - w / 2, b.midY() - h / 2, w, h); };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit: {
        // The smaller factor makes both sides fit: 200 by 100 in a square of 100 gives 0.5, so 100
        // by 50 starting 25 down.
        double f = std::min(b.width() / img.width, b.height() / img.height);
        return centred(img.width * f, img.height * f);
    }
    case ContentMode::ScaleAspectFill: {
        // The larger factor leaves no gap: the same image keeps factor 1 and sticks out 50 on the
        // left and right.
        double f = std::max(b.width() / img.width, b.height() / img.height);
        return centred(img.width * f, img.height * f);
    }
    // From here on the image keeps its own size and only its position changes.
    case ContentMode::Center: return centred(img.width, img.height);
    case ContentMode::Top: return Rect(b.midX() - img.width / 2, b.minY(), img.width, img.height);
    case ContentMode::Bottom: return Rect(b.midX() - img.width / 2, b.maxY() - img.height, img.width, img.height);
    case ContentMode::Left: return Rect(b.minX(), b.midY() - img.height / 2, img.width, img.height);
    case ContentMode::Right: return Rect(b.maxX() - img.width, b.midY() - img.height / 2, img.width, img.height);
    case ContentMode::TopLeft: return Rect(b.minX(), b.minY(), img.width, img.height);
    case ContentMode::TopRight: return Rect(b.maxX() - img.width, b.minY(), img.width, img.height);
    case ContentMode::BottomLeft: return Rect(b.minX(), b.maxY() - img.height, img.width, img.height);
    case ContentMode::BottomRight: return Rect(b.maxX() - img.width, b.maxY() - img.height, img.width, img.height);
    }
    return b;
}

Rect textRectCentred(const std::string& text, const Rect& r, const Font& font, TextAlignment align, LineBreakMode mode,
                     int lines, const std::vector<TextSpan>& boldRuns) {
    const Size s = TextMetrics::layout(text, font, r.size, mode, lines, align, boldRuns).size;
    // Text wider than r is cut to r. For text 60 wide in a box 100 wide at x = 10, x becomes 30
    // when centred, 50 when right aligned and 10 otherwise.
    const double w = std::min(s.width, r.width());
    const double x = align == TextAlignment::Center ? r.x() + (r.width() - w) / 2
                     : align == TextAlignment::Right ? r.maxX() - w
                                                     : r.x();
    return Rect(x, r.y() + (r.height() - s.height) / 2, w, s.height);
}

void textCentred(GraphicsContext& ctx, const std::string& text, const Rect& r, const Font& font, const Color& color,
                     TextAlignment align, LineBreakMode mode, int lines, const std::vector<TextSpan>& boldRuns) {
    if (text.empty() || r.width() <= 0) return;
    TextLayout tl = TextMetrics::layout(text, font, r.size, mode, lines, align, boldRuns);
    double h = tl.size.height;
    // Only the height is centred here; the full width is passed on because drawText applies the
    // alignment. Text 15 high in a box of 44 starts 14.5 down.
    ctx.drawText(text, Rect(r.x(), r.y() + (r.height() - h) / 2, r.width(), h), font, color, align, mode, lines,
                 boldRuns);
}

void barBackground(GraphicsContext& ctx, View& bar, const std::shared_ptr<Image>& image, const Color& tint,
                       bool hairlineAtTop) {
    Rect b = bar.bounds();
    // On system 7 and later a bar at the top of the window runs up behind the status bar.
    Rect area = b;
    // A hairline at the top marks a bar whose content lies above it, and such a bar is not
    // extended upwards.
    if (!hairlineAtTop && modernLook()) {
        Point top = bar.convertPointToView(b.origin, nullptr);
        // The half point allows for rounding. A bar 44 high at 20 in the window gets an area
        // starting at -20 in its own coordinates and 64 high.
        if (std::abs(top.y - 20) < 0.5) area = Rect(b.x(), b.y() - 20, b.width(), b.height() + 20);
    }
    if (image) {
        // An image takes the place of the tint and is stretched over the extended area too.
        imageIn(ctx, image, area);
    } else if (!tint.isClear()) {
        fill(ctx, area, tint);
    }
    // The line follows the bar's own bounds, not the extended area. At the bottom it starts half a
    // point up, so that it stays inside the bar.
    if (hairlineAtTop)
        hairline(ctx, b.minX(), b.maxX(), b.minY(), kHairline);
    else
        hairline(ctx, b.minX(), b.maxX(), b.maxY() - 0.5, kHairline);
}

}  // namespace platform::paint
