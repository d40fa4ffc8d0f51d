#pragma once
// The navigation bar: shows the top item of its navigation controller: the title (or title
// view) in the middle, left and right bar button items, and the automatic back button
// ("‹" and the previous page's back title) when the top page has no left item and does not
// hide it. An app may derive its own bar (to draw a background, say) and name it in the
// navigation controller's interface file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

class NavigationItem;
class BarButtonItem;
class Image;

class NavigationBar : public View {
public:
    void paint(GraphicsContext& ctx) override;
    NavigationBar();
    explicit NavigationBar(Rect frame);
    std::string className() const override { return "UINavigationBar"; }

    // Appearance of every bar made afterwards and every bar that has not set its own
    // (as the platform's appearance proxy): title text colour, and the tint of the back
    // button. Without one, the system's: below version 7 a white title and back button (as
    // that system draws them on its bars), from 7 a black title and a blue back button.
    static void setDefaultTitleTextColor(Color c);
    static Color defaultTitleTextColor();
    static void setDefaultTintColor(Color c);
    static void resetAppearance();

    Color titleTextColor() const;
    void setTitleTextColor(Color c);
    Font titleFont() const { return m_titleFont; }
    void setTitleFont(Font f) { m_titleFont = f; rebuild(); }
    Color tintColor() const;
    void setTintColor(Color c);
    const Color& barTintColor() const { return m_barTint; }
    void setBarTintColor(Color c) { m_barTint = std::move(c); }
    std::shared_ptr<Image> backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<Image> image) { m_backgroundImage = std::move(image); }
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool on) { m_translucent = on; }

    // Items, bottom first; the navigation controller keeps them in step with its stack.
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    std::shared_ptr<NavigationItem> backItem() const { return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2]; }

    // What the bar shows now, for the driver and the dump.
    std::string titleText() const;
    bool showsBackButton() const;
    std::string backButtonTitle() const;
    // The back button's tap (set by the navigation controller: pop).
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    void tapBackButton();
    // The views standing for the bar's buttons, left to right (custom views or plain
    // buttons the bar made for titled items), and the back button view when shown.
    std::vector<std::shared_ptr<View>> leftItemViews() const { return m_leftViews; }
    std::vector<std::shared_ptr<View>> rightItemViews() const { return m_rightViews; }
    std::shared_ptr<View> backButtonView() const { return m_backView; }

    std::string dumpText() const override;
    bool dumpsSubviews() const override { return false; }
    void layoutSubviews() override;

    // Builds the subviews for the top item again (called on item changes).
    void rebuild();

private:
    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::vector<std::shared_ptr<View>> m_leftViews, m_rightViews;
    std::shared_ptr<View> m_backView, m_titleViewShown;
    std::function<void()> m_backAction;
    bool m_hasOwnTitleColor = false;
    Color m_titleColor = Color::black();
    Font m_titleFont = Font::boldSystem(17);
    Color m_tint;
    bool m_hasOwnTint = false;
    Color m_barTint = Color::white(0.97);
    std::shared_ptr<Image> m_backgroundImage;
    bool m_translucent = true;
};

}  // namespace platform
