#pragma once
// Text measurement: the one place that decides how big a text is in a font inside a box.
// Labels, buttons, cells and pages measure through here, and the renderer lays text out with
// the same pango configuration (configurePangoLayout) so what is measured is what is drawn.
// Fonts: the system font is a CJK-capable sans ("Noto Sans CJK SC" when installed, else the
// best sans fontconfig offers); sizes are absolute, in points.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace platform {

// A range of text in UTF-16 units, as the platform's text callbacks count.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

struct TextLine {
    size_t byteStart = 0;   // into the UTF-8 text
    size_t byteLength = 0;
    double width = 0;
    double height = 0;
    double baseline = 0;    // from the line's top
};

struct TextLayout {
    Size size;                  // of the laid-out text (never wider than the box)
    std::vector<TextLine> lines;
    bool truncated = false;     // lines or characters were dropped to fit
};

class TextMetrics {
public:
    // The size the text takes in the font within `box` (a width or height of 0 or less means
    // unbounded), wrapping by word or character as `mode` says; numberOfLines 0 = any number.
    static Size measure(const std::string& text, const Font& font, Size box,
                        LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);
    // The same, with the line breaks.
    static TextLayout layout(const std::string& text, const Font& font, Size box,
                             LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0,
                             TextAlignment alignment = TextAlignment::Left, const std::vector<TextSpan>& boldRuns = {});
    // Height of one line of the font.
    static double lineHeight(const Font& font);
    // layout() and lineHeight() remember what they measured (by text, font, box and the
    // rest); these measure afresh every time (tests, benchmarks).
    static TextLayout layoutUncached(const std::string& text, const Font& font, Size box, LineBreakMode mode,
                                     int numberOfLines, TextAlignment alignment, const std::vector<TextSpan>& boldRuns);
    static double lineHeightUncached(const Font& font);

    // Sets a pango layout up exactly as measure/layout do (font, width, wrap, ellipsis,
    // line count, alignment). The renderer calls this on its own layouts.
    static void configurePangoLayout(PangoLayout* layout, const std::string& text, const Font& font,
                                     Size box, LineBreakMode mode, int numberOfLines, TextAlignment alignment);
    // Sets the runs of a configured layout in bold (runs past the text are clipped).
    static void applyBoldRuns(PangoLayout* layout, const std::vector<TextSpan>& boldRuns);
    // One key for everything that decides a text's layout: what measuring and drawing
    // remember their layouts by.
    static std::string layoutKey(const std::string& text, const Font& font, Size box, LineBreakMode mode, int lines,
                                 TextAlignment alignment, const std::vector<TextSpan>& boldRuns);
    // The font family list used for a font (the system font maps to the CJK-capable family).
    static std::string familyFor(const Font& font);
    // This thread's cached measuring context (pango over a cairo image surface).
    static PangoContext* context();

    // Loading a font takes several milliseconds the first time a text is measured in it (each
    // size and weight). Called on a worker (during the splash), this makes a measuring context
    // there, loads the fonts into it (the system font at 15 points in regular and bold, and each
    // size of `fonts` in both weights, with the symbols the pages show), and leaves it for the
    // main thread, which takes it as
    // its own at its first measurement instead of starting cold. Harmless when the main
    // thread has measured already (the prepared context is then dropped). Not on the main thread.
    static void prepareForMainThread(const std::vector<Font>& fonts = {});

    // UTF-16 helpers for the text callbacks.
    static size_t utf16Length(const std::string& text);
    // Replaces the UTF-16 range (clamped to the text) with `replacement`.
    static std::string replaceUtf16(const std::string& text, TextRange range, const std::string& replacement);
};

}  // namespace platform
