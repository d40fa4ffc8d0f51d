#pragma once
// A page's entry in a tab bar: title, image, selected image, tag and badge. The finished
// images, where set, are drawn as they are instead of being tinted.

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Image;

class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
        : m_title(std::move(title)), m_image(std::move(image)), m_tag(tag) {}
    TabBarItem(std::string title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage)
        : m_title(std::move(title)), m_image(std::move(image)), m_selectedImage(std::move(selectedImage)) {}

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); changed(); }
    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); changed(); }
    std::shared_ptr<Image> selectedImage() const { return m_selectedImage ? m_selectedImage : m_image; }
    void setSelectedImage(std::shared_ptr<Image> image) { m_selectedImage = std::move(image); changed(); }
    // Both finished images at once (selected, unselected).
    void setFinishedSelectedImage(std::shared_ptr<Image> selected, std::shared_ptr<Image> unselected) {
        m_selectedImage = std::move(selected);
        m_image = std::move(unselected);
        changed();
    }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& badgeValue() const { return m_badge; }
    void setBadgeValue(std::string badge) { m_badge = std::move(badge); changed(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; changed(); }

    // The tab bar showing this item listens here to redraw.
    void setChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

private:
    void changed() { if (m_changed) m_changed(); }
    std::string m_title;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_selectedImage;
    int m_tag = 0;
    std::string m_badge;
    bool m_enabled = true;
    std::function<void()> m_changed;
};

}  // namespace platform
