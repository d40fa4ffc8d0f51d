#pragma once
// The tab bar at the bottom of a tab bar controller: one button per page's tab bar item,
// the selected one drawn with its selected image. A tap on a tab goes to the controller.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

class TabBarItem;
class Image;

class TabBar : public View {
public:
    void paint(GraphicsContext& ctx) override;
    TabBar();
    explicit TabBar(Rect frame);
    std::string className() const override { return "UITabBar"; }

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    std::shared_ptr<TabBarItem> selectedItem() const;

    const Color& tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = std::move(c); }
    std::shared_ptr<Image> backgroundImage() const { return m_background; }
    void setBackgroundImage(std::shared_ptr<Image> image) { m_background = std::move(image); }

    // The user's tap on tab i (set by the controller).
    void setTapHandler(std::function<void(int)> handler) { m_onTap = std::move(handler); }
    void tapItem(int index);
    // The view standing for tab i (none when out of range).
    std::shared_ptr<View> itemView(int index) const;

    std::string dumpText() const override;
    bool dumpsSubviews() const override { return false; }
    void layoutSubviews() override;

private:
    void rebuild();
    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::vector<std::shared_ptr<View>> m_itemViews;
    int m_selected = -1;
    Color m_tint = Color::rgba(0, 0.48, 1);
    std::shared_ptr<Image> m_background;
    std::function<void(int)> m_onTap;
};

}  // namespace platform
