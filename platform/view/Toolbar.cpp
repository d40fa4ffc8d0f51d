/*
 * Places bar items in one row and draws the bar behind them. setItems swaps the item views in and
 * out of the bar and lays them out at once. layoutSubviews first adds up the known widths and
 * counts the flexible spaces, then walks the items again to assign positions. The results go into
 * m_frames, which runs parallel to m_items and serves frameForItem.
 */
#include "platform/view/Toolbar.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kEdge = 6;
constexpr double kGap = 8;
}  // namespace

Toolbar::Toolbar() : View(Rect(0, 0, 320, 44)) {}

Toolbar::Toolbar(Rect frame) : View(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    // A view that has since moved to another parent is left where it is.
    for (auto& old : m_items)
        if (auto v = old->view(); v && v->superview().get() == this) v->removeFromSuperview();
    m_items = std::move(items);
    // Null items are dropped here because the layout dereferences every entry.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
    for (auto& item : m_items)
        if (auto v = item->view()) addSubview(v);
    layoutSubviews();
}

Rect Toolbar::frameForItem(const std::shared_ptr<BarButtonItem>& item) const {
    // The second bound matters between a change of items and the next layout, when m_frames can be
    // the shorter list.
    for (size_t i = 0; i < m_items.size() && i < m_frames.size(); ++i)
        if (m_items[i] == item) return m_frames[i];
    return {};
}

void Toolbar::layoutSubviews() {
    Rect b = bounds();
    std::vector<double> widths(m_items.size(), 0);
    double used = 0;
    int flexible = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto& item = m_items[i];
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
            continue;
        }
        if (item->systemItem() == BarButtonSystemItem::FixedSpace) widths[i] = item->width();
        else if (auto v = item->view()) widths[i] = v->frame().width();
        used += widths[i];
    }
    size_t gaps = m_items.empty() ? 0 : m_items.size() - 1;
    // Example: in a width of 320, two 50-wide items around one flexible space leave 320 - 12 - 100
    // - 16 = 192 for the space, so the last item ends at 314, one edge short of the right side.
    // Overfull bars give 0, not a negative width.
    double free = std::max(0.0, b.width() - 2 * kEdge - used - double(gaps) * kGap);
    double flexWidth = flexible ? free / flexible : 0;
    double x = b.x() + kEdge;
    // Spaces and items without a view keep this empty frame.
    m_frames.assign(m_items.size(), Rect());
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto& item = m_items[i];
        double w = item->systemItem() == BarButtonSystemItem::FlexibleSpace ? flexWidth : widths[i];
        if (!item->isSpace()) {
            if (auto v = item->view()) {
                double h = std::min(v->frame().height(), b.height());
                Rect r(x, b.midY() - h / 2, w, h);
                v->setFrame(r);
                m_frames[i] = r;
            }
        }
        // Spaces advance x too, so each has a gap on both sides when it stands between items.
        x += w + kGap;
    }
}

void Toolbar::paint(GraphicsContext& ctx) {
    Color c = barStyle() == BarStyle::Default ? Color::white(0.97) : Color::white(0.1, 0.9);
    // A background colour set on the view takes the place of the style's colour.
    if (!backgroundColor().isClear()) c = Color::clear();
    paint::barBackground(ctx, *this, backgroundImage(), c, true);
}

}  // namespace platform
