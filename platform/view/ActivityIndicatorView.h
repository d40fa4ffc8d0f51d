/*
 * Declares a view that draws itself from a style, a colour and two flags; the functions that
 * change the flags also keep the inherited hidden state in step.
 */
#pragma once
// The spinner. Stopped and set to hide when stopped, it is hidden.

#include <string>

#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    void paint(GraphicsContext& ctx) override;
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    // Keeps the given frame instead of the style's own size, with the White style as default.
    explicit ActivityIndicatorView(Rect frame);
    std::string className() const override { return "UIActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorStyle s);
    const Color& color() const { return m_color; }
    // Call it after setStyle, which overwrites the colour.
    void setColor(Color c) { m_color = std::move(c); }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    Size sizeThatFits(Size) const override;
    std::string dumpText() const override { return m_animating ? "(busy)" : ""; }

private:
    ActivityIndicatorStyle m_style = ActivityIndicatorStyle::White;
    Color m_color = Color::white();
    // On from the start, so stopAnimating hides the view unless this was turned off.
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
};

}  // namespace platform
