#pragma once
// A text as the renderer draws it in a box: the lines that are drawn, each character where it
// stands, the ellipsis where pango draws one. The text screen reads a text from this, so what
// it lists is what the screen shows (a line past the box, a character cut away or elided is
// not read).

#include <functional>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {

struct DrawnGlyph {
    std::string text;       // the character (a cluster), or "…" for an ellipsis
    double minX = 0, maxX = 0;
    bool ellipsis = false;  // drawn in place of characters left out
};

struct DrawnLine {
    Rect rect;                       // the line's band (the box's coordinates)
    std::vector<DrawnGlyph> glyphs;  // in drawing order
    std::string breakAfter;          // a line break of the text that ends this line ("" for a wrap)
};

struct DrawnText {
    std::vector<DrawnLine> lines;
    Rect clip;                  // where the renderer lets the text show
    bool linesLeftOut = false;  // lines past the box or the line count are not drawn
    bool empty() const { return lines.empty(); }
    // Moved by (dx, dy): from a view's coordinates to another's.
    DrawnText offset(double dx, double dy) const;
};

// The text laid out as GraphicsContext::drawText lays it out in `box` (the same pango setup).
DrawnText layOutAsDrawn(const std::string& text, const Font& font, const Rect& box, TextAlignment alignment,
                        LineBreakMode mode, int numberOfLines, const std::vector<TextSpan>& boldRuns = {});

// What a person reads of a drawn text, where `seenShare(rect)` tells how much of a part of the
// screen is seen (0 to 1): each character at least half of whose middle (the middle half of its
// width, the height of its line) is seen, `…` where characters are cut away, elided or on lines
// not drawn. `whole` says whether every character was read and nothing was elided.
struct ReadText {
    std::string text;
    bool whole = true;
    bool any = false;  // some character was read
};
ReadText readDrawnText(const DrawnText& drawn, const std::function<double(const Rect&)>& seenShare);

}  // namespace platform
