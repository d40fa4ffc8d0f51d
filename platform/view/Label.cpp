#include "platform/view/Label.h"

#include "platform/geometry/TextMetrics.h"

namespace platform {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

Size Label::sizeThatFits(Size size) const {
    // one line: as wide as the text wants; more lines: within the given width
    Size box{m_lines == 1 ? 0 : size.width, 0};
    LineBreakMode mode = m_lines == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    return TextMetrics::layout(m_text, m_font, box, mode, m_lines, TextAlignment::Left, m_boldRuns).size;
}

std::vector<std::string> Label::visibleLines() const {
    std::vector<std::string> out;
    auto lay = TextMetrics::layout(m_text, m_font, bounds().size, m_lineBreak, m_lines, m_alignment, m_boldRuns);
    for (auto& l : lay.lines) out.push_back(m_text.substr(l.byteStart, l.byteLength));
    return out;
}

}  // namespace platform
