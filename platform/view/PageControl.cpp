#include "platform/view/PageControl.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

namespace platform {

PageControl::PageControl() = default;

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
    m_pages = std::max(0, n);
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
}

void PageControl::setCurrentPage(int p) { m_current = std::clamp(p, 0, std::max(0, m_pages - 1)); }

void PageControl::onTap(Point local) {
    // the dots stand centred; a tap on either side of the current dot steps that way
    double dotsWidth = m_pages * 16.0;
    double currentX = bounds().midX() - dotsWidth / 2 + m_current * 16.0 + 8;
    int next = local.x < currentX ? m_current - 1 : m_current + 1;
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

void PageControl::paint(GraphicsContext& ctx) {
    PageControl& pc = *this;
    int n = pc.numberOfPages();
    if (n <= 0 || (n == 1 && pc.hidesForSinglePage())) return;
    Rect b = pc.bounds();
    double spacing = 16, d = 7;
    double x = b.midX() - (n - 1) * spacing / 2;
    ctx.saveState();
    for (int i = 0; i < n; ++i) {
        ctx.setFillColor(i == pc.currentPage() ? pc.currentPageIndicatorTintColor() : pc.pageIndicatorTintColor());
        ctx.beginPath();
        ctx.addEllipse(Rect(x + i * spacing - d / 2, b.midY() - d / 2, d, d));
        ctx.fillPath();
    }
    ctx.restoreState();
}

}  // namespace platform
