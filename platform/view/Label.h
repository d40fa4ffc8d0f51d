#pragma once
// A line or block of text. Does not take touches by default.

#include <string>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

class Label : public View {
public:
    std::string shownText() const override { return m_text; }
    void paint(GraphicsContext& ctx) override;
    Label();
    explicit Label(Rect frame);
    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return m_text; }
    // Plain text: any bold runs go.
    void setText(std::string text) {
        m_text = std::move(text);
        m_boldRuns.clear();
    }
    // Text with parts in bold (UTF-8 byte runs of the text), in the label's font otherwise.
    void setAttributedText(std::string text, std::vector<TextSpan> boldRuns) {
        m_text = std::move(text);
        m_boldRuns = std::move(boldRuns);
    }
    const std::vector<TextSpan>& boldRuns() const { return m_boldRuns; }
    const Font& font() const { return m_font; }
    void setFont(Font f) { m_font = std::move(f); }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color c) { m_textColor = std::move(c); }
    const Color& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(Color c) { m_highlightedTextColor = std::move(c); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on) { m_highlighted = on; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a) { m_alignment = a; }
    // 0: as many lines as fit.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int n) { m_lines = n < 0 ? 0 : n; }
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode m) { m_lineBreak = m; }
    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color c) { m_shadowColor = std::move(c); }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size s) { m_shadowOffset = s; }
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool on) { m_adjusts = on; }
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double s) { m_minimumFontSize = s; }

    // The text's size in the label's font for the given box (its lines and break mode).
    Size sizeThatFits(Size size) const override;
    // The height at which the whole text is drawn within `width`: laid out as the renderer
    // lays the label out (font, break mode, line count, alignment, bold runs) with no height to
    // cut it. With a line count of 0 that holds every line of the text.
    double drawnHeight(double width) const;
    // Whether the lines drawn in the label's bounds hold its whole text: none left out, none
    // cut short or ellipsized.
    bool drawsWholeText() const;
    // The lines as they show in the label's bounds (what the renderer draws).
    std::vector<std::string> visibleLines() const;

    std::string dumpText() const override { return m_text; }
    DrawnText drawnText() const override;
    std::optional<Rect> titleRect() const override;

private:
    // The font it draws in (smaller, down to the minimum, when it shrinks to fit the width)
    // and the box its lines are drawn in.
    Font drawnFont() const;
    Rect drawnBox(const Font& font) const;
    std::string m_text;
    std::vector<TextSpan> m_boldRuns;
    Font m_font = Font::system(17);
    Color m_textColor = Color::black();
    Color m_highlightedTextColor = Color::white();
    bool m_highlighted = false;
    bool m_enabled = true;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreakMode m_lineBreak = LineBreakMode::TruncateTail;
    Color m_shadowColor = Color::clear();
    Size m_shadowOffset{0, -1};
    bool m_adjusts = false;
    double m_minimumFontSize = 0;
};

}  // namespace platform
