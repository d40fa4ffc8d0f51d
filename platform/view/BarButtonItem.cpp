/*
 * Keeps what a bar item shows and does, and mirrors it into a button built the first time view()
 * needs one. The title, image and enabled setters store their value and then call refreshButton(),
 * which returns at once while no button exists, so view() runs it again after making one. A tap
 * travels from the button to performAction(), and from there to the stored action.
 */
#include "platform/view/BarButtonItem.h"

#include "platform/view/Button.h"

namespace platform {

namespace {
const char* systemTitle(BarButtonSystemItem s) {
    switch (s) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "+";
    default: return "";
    }
}
}  // namespace

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style) : m_title(std::move(title)), m_style(style) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style) : m_image(std::move(image)), m_style(style) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : m_customView(std::move(customView)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem item) : m_title(systemTitle(item)), m_systemItem(item) {
    // Of the system items only Done changes the style, which later makes refreshButton() set the
    // bold title font.
    if (item == BarButtonSystemItem::Done) m_style = BarButtonItemStyle::Done;
}

void BarButtonItem::setTitle(std::string t) {
    m_title = std::move(t);
    refreshButton();
}

void BarButtonItem::setImage(std::shared_ptr<Image> img) {
    m_image = std::move(img);
    refreshButton();
}

void BarButtonItem::setEnabled(bool on) {
    m_enabled = on;
    refreshButton();
}

void BarButtonItem::setTarget(std::shared_ptr<void> target, Action::Fn action, std::string name) {
    m_action = Action{};
    m_action.hasTarget = target != nullptr;
    m_action.target = target;
    m_action.fn = std::move(action);
    m_action.name = std::move(name);
}

bool BarButtonItem::performAction() {
    if (!m_enabled) return false;
    // shared_from_this() throws std::bad_weak_ptr unless a shared_ptr already owns the item.
    return m_action.invoke(shared_from_this());
}

std::shared_ptr<View> BarButtonItem::view() {
    if (m_customView) return m_customView;
    if (isSpace()) return nullptr;
    if (!m_button) {
        m_button = std::make_shared<Button>();
        // The item owns the button and the button keeps this closure, so a strong pointer here
        // would form a cycle and neither would be freed.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        m_button->addTarget(nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto item = weak.lock()) item->performAction();
        }, TouchUpInside);
        refreshButton();
    }
    return m_button;
}

void BarButtonItem::refreshButton() {
    if (!m_button) return;
    m_button->setTitle(m_title);
    m_button->setImage(m_image);
    m_button->setEnabled(m_enabled);
    if (m_style == BarButtonItemStyle::Done) m_button->titleLabel()->setFont(Font::boldSystem(15));
    m_button->sizeToFit();
    Rect f = m_button->frame();
    // A width above 0 is used as it is; otherwise a fitted 50 becomes 62, and a fitted 10 becomes
    // 30 rather than 22.
    double w = m_width > 0 ? m_width : std::max(f.width() + 12, 30.0);
    m_button->setFrame(Rect(f.x(), f.y(), w, std::max(f.height(), 30.0)));
}

std::string BarButtonItem::dumpText() const {
    if (m_customView) return m_customView->dumpText();
    if (!m_title.empty()) return m_title;
    if (m_image) return m_image->name;
    return {};
}

}  // namespace platform
