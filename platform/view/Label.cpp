/*
 * Measures and draws text by laying it out again on each call from the label's own fields, with
 * nothing cached. paint(), drawnText(), titleRect() and drawsWholeText() take their font from
 * drawnFont(), which may be smaller than the one set, while sizeThatFits() and drawnHeight()
 * measure with the font as set. For an empty text those first four return before any layout.
 */
#include "platform/view/Label.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include "platform/geometry/TextMetrics.h"

namespace platform {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

Size Label::sizeThatFits(Size size) const {
    // one line: as wide as the text wants; more lines: within the given width
    Size box{m_lines == 1 ? 0 : size.width, 0};
    // A count of 0 takes the wrapping branch too. The label's own break mode is not used here.
    LineBreakMode mode = m_lines == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    return TextMetrics::layout(m_text, m_font, box, mode, m_lines, TextAlignment::Left, m_boldRuns).size;
}

double Label::drawnHeight(double width) const {
    return TextMetrics::layout(m_text, m_font, Size{width, 0}, m_lineBreak, m_lines, m_alignment, m_boldRuns).size.height;
}

Font Label::drawnFont() const {
    Font font = m_font;
    if (m_adjusts && m_lines == 1) {
        // With no minimum set, 17 may shrink to 8.5 in half points. A text still too wide there is
        // left to the break mode.
        double minSize = m_minimumFontSize > 0 ? m_minimumFontSize : font.size / 2;
        while (font.size > minSize && TextMetrics::measure(m_text, font, {0, 0}).width > bounds().width()) font.size -= 0.5;
    }
    return font;
}

bool Label::drawsWholeText() const {
    if (m_text.empty()) return true;
    auto lay = TextMetrics::layout(m_text, drawnFont(), bounds().size, m_lineBreak, m_lines, m_alignment, m_boldRuns);
    // The last line must end on the text's last byte: "one two" broken after the space gives a
    // last line at byte 4 of length 3, and 7 is the whole text.
    return !lay.truncated && !lay.lines.empty() && lay.lines.back().byteStart + lay.lines.back().byteLength == m_text.size();
}

std::vector<std::string> Label::visibleLines() const {
    std::vector<std::string> out;
    auto lay = TextMetrics::layout(m_text, m_font, bounds().size, m_lineBreak, m_lines, m_alignment, m_boldRuns);
    for (auto& l : lay.lines) out.push_back(m_text.substr(l.byteStart, l.byteLength));
    return out;
}

Rect Label::drawnBox(const Font& font) const {
    // centred on the bounds at the height of its lines, as paint::textCentred draws it
    const Rect b = bounds();
    const double h = TextMetrics::layout(m_text, font, b.size, m_lineBreak, m_lines, m_alignment, m_boldRuns).size.height;
    return Rect(b.x(), b.y() + (b.height() - h) / 2, b.width(), h);
}

DrawnText Label::drawnText() const {
    if (m_text.empty()) return {};
    const Font font = drawnFont();
    return layOutAsDrawn(m_text, font, drawnBox(font), m_alignment, m_lineBreak, m_lines, m_boldRuns);
}

std::optional<Rect> Label::titleRect() const {
    if (m_text.empty()) return std::nullopt;
    const Font font = drawnFont();
    return paint::textRectCentred(m_text, bounds(), font, m_alignment, m_lineBreak, m_lines, m_boldRuns);
}

void Label::paint(GraphicsContext& ctx) {
    Label& label = *this;
    const std::string& text = label.text();
    if (text.empty()) return;
    Rect b = label.bounds();
    Color color = label.textColor();
    if (label.isHighlighted() && !label.highlightedTextColor().isClear()) color = label.highlightedTextColor();
    // Set last, so a disabled label is grey even while highlighted.
    if (!label.isEnabled()) color = Color::white(0.56);
    const Font font = drawnFont();
    ctx.saveState();
    if (!label.shadowColor().isClear()) ctx.setShadow(label.shadowOffset(), 0, label.shadowColor());
    paint::textCentred(ctx, text, b, font, color, label.textAlignment(), label.lineBreakMode(), label.numberOfLines(),
                    label.boldRuns());
    ctx.restoreState();
}

}  // namespace platform
