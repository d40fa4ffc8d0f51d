#pragma once
// A bar of items laid out left to right; flexible spaces share what is left over.

#include <memory>
#include <string>
#include <vector>

#include "platform/view/BarButtonItem.h"
#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

enum class BarStyle { Default, Black, BlackTranslucent };

class Toolbar : public View {
public:
    void paint(GraphicsContext& ctx) override;
    Toolbar();
    explicit Toolbar(Rect frame);
    std::string className() const override { return "UIToolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle s) { m_barStyle = s; }
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool on) { m_translucent = on; }
    const Color& tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = std::move(c); }
    const std::shared_ptr<Image>& backgroundImage() const { return m_background; }
    void setBackgroundImage(std::shared_ptr<Image> img) { m_background = std::move(img); }

    // The frame an item's view takes (none for spaces or items not on the bar).
    Rect frameForItem(const std::shared_ptr<BarButtonItem>& item) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 320, 44}; }

private:
    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    std::vector<Rect> m_frames;
    BarStyle m_barStyle = BarStyle::Default;
    bool m_translucent = false;
    Color m_tint = Color::clear();
    std::shared_ptr<Image> m_background;
};

}  // namespace platform
