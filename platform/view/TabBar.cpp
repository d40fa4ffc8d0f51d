/*
 * Shows one button for each tab item and reports taps, without choosing a tab itself. A tap goes
 * from the button to tapItem and on to the handler; the highlight moves when setSelectedIndex is
 * called. Changes to the items, the selection or an item's contents lead to rebuild, which throws
 * the buttons away and makes new ones. m_itemViews runs parallel to m_items, so an index means the
 * same tab in both.
 */
#include "platform/view/TabBar.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TabBarItem.h"

namespace platform {

namespace {

constexpr double kTitleHeight = 13;

// A tab: its picture above its title, as the phone lays them out, so four or five titles
// fit side by side.
class TabBarButton : public Button {
public:
    // Centres picture and title as one block. In a tab 49 high, a picture 30 high with a title
    // uses 30 + 14 = 44, so the block starts at 2.5 and the title at 33.5. A picture may be at
    // most 49 - 13 - 4 = 32 high, with or without a title.
    void layoutSubviews() override {
        Rect b = bounds();
        const auto& image = madeImageView();
        const auto& title = madeTitleLabel();
        Size picture{};
        if (image && image->image()) {
            picture = image->image()->size();
            picture.width = std::min(picture.width, b.width());
            picture.height = std::min(picture.height, std::max(0.0, b.height() - kTitleHeight - 4));
        }
        const bool hasTitle = title && !title->text().empty();
        const double used = picture.height + (hasTitle ? kTitleHeight + 1 : 0);
        const double top = std::max(0.0, (b.height() - used) / 2);
        if (image) image->setFrame(Rect(b.midX() - picture.width / 2, top, picture.width, picture.height));
        if (!title) return;
        title->setTextAlignment(TextAlignment::Center);
        title->setFrame(Rect(b.x() + 1, top + picture.height + 1, std::max(0.0, b.width() - 2), hasTitle ? kTitleHeight : 0));
    }
};

}  // namespace

TabBar::TabBar() : TabBar(Rect(0, 0, 320, 49)) {}

TabBar::TabBar(Rect frame) : View(frame) {
    setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    setBackgroundColor(Color::white(0.97));
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    // The old items may live on in their pages, so they must stop calling this bar. This runs
    // before the new listeners are set, since an item can be in both lists and would otherwise
    // lose its new one.
    for (auto& old : m_items)
        if (old) old->setChangeListener({});
    m_items = std::move(items);
    std::weak_ptr<View> weak = weak_from_this();
    for (auto& item : m_items) {
        if (!item) continue;
        // The bar owns the item and the item owns this closure, so a strong reference here would
        // keep both alive for good.
        item->setChangeListener([weak] {
            if (auto v = weak.lock()) std::static_pointer_cast<TabBar>(v)->rebuild();
        });
    }
    // With 3 selected and two new items the first is selected; with none, -1. An index that still
    // fits is kept, and so is -1.
    if (m_selected >= int(m_items.size())) m_selected = m_items.empty() ? -1 : 0;
    rebuild();
}

void TabBar::setSelectedIndex(int index) {
    // -1 is accepted and leaves no tab selected; other indexes out of range change nothing.
    if (index < -1 || index >= int(m_items.size())) return;
    m_selected = index;
    rebuild();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
    if (m_selected < 0 || m_selected >= int(m_items.size())) return nullptr;
    return m_items[size_t(m_selected)];
}

void TabBar::tapItem(int index) {
    if (index < 0 || index >= int(m_items.size())) return;
    if (m_items[size_t(index)] && !m_items[size_t(index)]->isEnabled()) return;
    if (m_onTap) {
        // Called through a copy, since the handler may replace m_onTap while it runs.
        auto handler = m_onTap;
        handler(index);
    }
}

std::shared_ptr<View> TabBar::itemView(int index) const {
    if (index < 0 || index >= int(m_itemViews.size())) return nullptr;
    return m_itemViews[size_t(index)];
}

void TabBar::rebuild() {
    for (auto& v : m_itemViews) v->removeFromSuperview();
    m_itemViews.clear();
    std::weak_ptr<View> weak = weak_from_this();
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto item = m_items[i];
        auto b = std::make_shared<TabBarButton>();
        b->titleLabel()->setFont(Font::system(10));
        bool selected = int(i) == m_selected;
        // A null item still gets a blank button, which keeps the positions in step with m_items.
        if (item) {
            b->setTitle(item->title());
            b->setImage(selected ? item->selectedImage() : item->image());
            b->setEnabled(item->isEnabled());
        }
        b->setSelected(selected);
        b->setTitleColor(selected ? m_tint : Color::gray());
        int index = int(i);
        // Weak for the same reason as in setItems: the bar owns the button that holds this
        // closure.
        b->addTarget(nullptr, [weak, index](const std::shared_ptr<Control>&) {
            if (auto v = weak.lock()) std::static_pointer_cast<TabBar>(v)->tapItem(index);
        }, TouchUpInside, "selectTab");
        m_itemViews.push_back(b);
        addSubview(b);
    }
    // Called directly so the new buttons have frames at once, without waiting for a layout pass.
    layoutSubviews();
}

void TabBar::layoutSubviews() {
    if (m_itemViews.empty()) return;
    // Five tabs in a width of 320 get 64 each, so tab 3 starts at 192. The check above keeps this
    // from dividing by zero.
    double w = bounds().width() / double(m_itemViews.size());
    for (size_t i = 0; i < m_itemViews.size(); ++i) m_itemViews[i]->setFrame(Rect(w * double(i), 0, w, bounds().height()));
}

// Gives for example "tabs: [*Home*] [News(3)]", with stars around the selected tab and the badge
// in parentheses.
std::string TabBar::dumpText() const {
    std::string out = "tabs:";
    for (size_t i = 0; i < m_items.size(); ++i) {
        std::string t = m_items[i] ? m_items[i]->title() : std::string();
        if (t.empty() && m_items[i] && m_items[i]->image()) t = m_items[i]->image()->name;
        if (m_items[i] && !m_items[i]->badgeValue().empty()) t += "(" + m_items[i]->badgeValue() + ")";
        out += int(i) == m_selected ? " [*" + t + "*]" : " [" + t + "]";
    }
    return out;
}

void TabBar::paint(GraphicsContext& ctx) {
    paint::barBackground(ctx, *this, backgroundImage(), Color::clear(), true);
}

}  // namespace platform
