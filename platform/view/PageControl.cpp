/*
 * Keeps a page count and a current page, and gives them as painted dots, as a string and as
 * positioned glyphs. All positions come from dotX, so taps, painting and the glyph list agree.
 */
#include "platform/view/PageControl.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

namespace platform {

PageControl::PageControl() = default;

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
    m_pages = std::max(0, n);
    // Going from 5 pages to 3 while on index 4 moves to index 2; with no pages the index rests at
    // 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
}

void PageControl::setCurrentPage(int p) { m_current = std::clamp(p, 0, std::max(0, m_pages - 1)); }

void PageControl::onTap(Point local) {
    // a tap on either side of the current dot steps that way
    int next = local.x < dotX(m_current) ? m_current - 1 : m_current + 1;
    // A tap past either end changes nothing and sends no event.
    if (next < 0 || next >= m_pages) return;
    m_current = next;
    sendActionsForControlEvents(ValueChanged);
}

std::string PageControl::dumpText() const {
    if (m_pages == 0 || (m_hidesForSingle && m_pages == 1)) return {};
    std::string out;
    for (int i = 0; i < m_pages; ++i) out += i == m_current ? "\u25CF" : "\u25CB";
    return out;
}

DrawnText PageControl::drawnText() const {
    const std::string dots = dumpText();
    if (dots.empty()) return {};
    DrawnText out;
    DrawnLine line;
    // Runs from the left edge of the first dot to the right edge of the last: 3 pages give 2 * 16
    // + 7 = 39.
    line.rect = Rect(dotX(0) - kDot / 2, bounds().midY() - kDot / 2, (m_pages - 1) * kSpacing + kDot, kDot);
    for (int i = 0; i < m_pages; ++i)
        line.glyphs.push_back({i == m_current ? "\u25CF" : "\u25CB", dotX(i) - kDot / 2, dotX(i) + kDot / 2});
    out.lines.push_back(std::move(line));
    // nothing of its own cuts the dots off unless it clips
    out.clip = clipsSubviews() ? bounds() : Rect(-1e7, -1e7, 2e7, 2e7);
    return out;
}

void PageControl::paint(GraphicsContext& ctx) {
    if (m_pages <= 0 || (m_pages == 1 && m_hidesForSingle)) return;
    const double midY = bounds().midY();
    ctx.saveState();
    for (int i = 0; i < m_pages; ++i) {
        ctx.setFillColor(i == m_current ? m_currentTint : m_tint);
        ctx.beginPath();
        ctx.addEllipse(Rect(dotX(i) - kDot / 2, midY - kDot / 2, kDot, kDot));
        ctx.fillPath();
    }
    ctx.restoreState();
}

}  // namespace platform
