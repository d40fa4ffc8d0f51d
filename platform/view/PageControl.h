#pragma once
// Page dots, 16 points apart around the control's middle: with many pages they run past its
// ends, where the window or a view that clips them cuts them off. A tap right of the current
// dot goes one page on, left of it one page back.

#include <string>

#include "platform/view/Control.h"

namespace platform {

class GraphicsContext;

class PageControl : public Control {
public:
    void paint(GraphicsContext& ctx) override;
    PageControl();
    explicit PageControl(Rect frame);
    std::string className() const override { return "UIPageControl"; }

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int n);
    int currentPage() const { return m_current; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool on) { m_hidesForSingle = on; }
    const Color& pageIndicatorTintColor() const { return m_tint; }
    void setPageIndicatorTintColor(Color c) { m_tint = std::move(c); }
    const Color& currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(Color c) { m_currentTint = std::move(c); }
    Size sizeForNumberOfPages(int n) const { return {n * kSpacing, 36}; }

    // "○●○" style dots.
    std::string dumpText() const override;
    // The dots as drawn, one glyph each, so the text screen lists those seen.
    DrawnText drawnText() const override;

protected:
    void onTap(Point local) override;

private:
    static constexpr double kSpacing = 16, kDot = 7;
    // The middle of dot i (its own coordinates).
    double dotX(int i) const { return bounds().midX() + (i - (m_pages - 1) / 2.0) * kSpacing; }
    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    Color m_tint = Color::white(1, 0.3);
    Color m_currentTint = Color::white();
};

}  // namespace platform
