#pragma once
// An item of a toolbar or a navigation bar: a title, an image or a custom view, a style, and
// a target-action. Not a view itself: the bar shows it through view(), a button made on first
// use (or the custom view), whose tap performs the item's action.

#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "platform/view/TargetAction.h"
#include "platform/view/View.h"

namespace platform {

class Button;

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply,
                                 Action, Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause,
                                 Rewind, FastForward };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = TargetAction<BarButtonItem>;

    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style);
    BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style);
    explicit BarButtonItem(std::shared_ptr<View> customView);
    explicit BarButtonItem(BarButtonSystemItem item);

    const std::string& title() const { return m_title; }
    void setTitle(std::string t);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> img);
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> v) { m_customView = std::move(v); }
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle s) { m_style = s; }
    BarButtonSystemItem systemItem() const { return m_systemItem; }
    bool isSpace() const { return m_systemItem == BarButtonSystemItem::FlexibleSpace || m_systemItem == BarButtonSystemItem::FixedSpace; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    // Fixed width (fixed spaces, or 0 for the item's own width).
    double width() const { return m_width; }
    void setWidth(double w) { m_width = w; }
    const Color& tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = std::move(c); }

    // Target and action (one of each, as the platform's item holds).
    void setTarget(std::shared_ptr<void> target, Action::Fn action, std::string name = {});
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> w = target;
        setTarget(std::shared_ptr<void>(target), [w, method](const std::shared_ptr<BarButtonItem>&) {
            if (auto t = w.lock()) ((*t).*method)();
        });
    }
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)(const std::shared_ptr<BarButtonItem>&)) {
        std::weak_ptr<T> w = target;
        setTarget(std::shared_ptr<void>(target), [w, method](const std::shared_ptr<BarButtonItem>& s) {
            if (auto t = w.lock()) ((*t).*method)(s);
        });
    }
    const std::string& actionName() const { return m_action.name; }
    bool hasAction() const { return static_cast<bool>(m_action.fn); }
    // A person's tap on the item: the action, when enabled. Answers whether it ran.
    bool performAction();

    // What a bar shows for the item: the custom view, or a button with the title or image
    // (none for spaces). Made on first use and kept.
    std::shared_ptr<View> view();
    // The title, or the image's name; a custom view's own dump text.
    std::string dumpText() const;

private:
    void refreshButton();
    std::string m_title;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<View> m_customView;
    std::shared_ptr<Button> m_button;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    BarButtonSystemItem m_systemItem = BarButtonSystemItem::None;
    bool m_enabled = true;
    int m_tag = 0;
    double m_width = 0;
    Color m_tint = Color::clear();
    Action m_action;
};

}  // namespace platform
