/*
 * Caches row counts, selections and row views per wheel, filled from the data source on first use
 * and drawn as text titles around a centre band. The three vectors share the component index and
 * are resized together in reloadAllComponents, so a bounds check against m_rows covers the other
 * two. Most queries load first through ensureLoaded, while the two text dumps read only what is
 * already loaded. Delegate features are found by dynamic_cast at each call, so a delegate that is
 * absent or lacks an interface is skipped.
 */
#include "platform/view/PickerView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

namespace platform {

PickerView::PickerView() : View(Rect(0, 0, 320, 216)) {}

PickerView::PickerView(Rect frame) : View(frame) {}

// shared_from_this needs an owning shared_ptr, so nothing that calls this may run from the
// constructors; loading waits for the first query instead.
std::shared_ptr<PickerView> PickerView::self() { return std::static_pointer_cast<PickerView>(shared_from_this()); }

void PickerView::ensureLoaded() {
    if (!m_loaded) reloadAllComponents();
}

int PickerView::numberOfComponents() {
    ensureLoaded();
    return int(m_rows.size());
}

int PickerView::numberOfRowsInComponent(int component) {
    ensureLoaded();
    return component >= 0 && size_t(component) < m_rows.size() ? m_rows[size_t(component)] : 0;
}

void PickerView::reloadAllComponents() {
    // Set before the data source is asked, so a callback that queries the picker does not start
    // the load again.
    m_loaded = true;
    auto ds = dataSource();
    int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(self())) : 0;
    m_rows.assign(size_t(n), 0);
    // resize, unlike the assigns around it, keeps the selections of wheels that remain; new wheels
    // start at row 0.
    m_selected.resize(size_t(n), 0);
    m_rowViews.assign(size_t(n), {});
    for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
    if (component < 0 || size_t(component) >= m_rows.size()) return;
    auto ds = dataSource();
    int rows = ds ? std::max(0, ds->pickerViewNumberOfRowsInComponent(self(), component)) : 0;
    auto c = size_t(component);
    m_rows[c] = rows;
    m_rowViews[c].assign(size_t(rows), nullptr);
    // Selection 5 becomes 2 when only 3 rows are left. The empty case is split off because clamp
    // needs its upper bound not to be below its lower one.
    m_selected[c] = rows == 0 ? 0 : std::clamp(m_selected[c], 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    if (component < 0 || size_t(component) >= m_rows.size()) return;
    auto c = size_t(component);
    if (m_rows[c] == 0) return;
    m_selected[c] = std::clamp(row, 0, m_rows[c] - 1);
}

int PickerView::selectedRowInComponent(int component) {
    ensureLoaded();
    if (component < 0 || size_t(component) >= m_rows.size() || m_rows[size_t(component)] == 0) return -1;
    return m_selected[size_t(component)];
}

std::string PickerView::titleForRow(int row, int component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
    auto d = delegate();
    if (auto t = dynamic_cast<PickerViewTitleForRow*>(d.get())) return t->pickerViewTitleForRow(self(), row, component);
    return {};
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return nullptr;
    auto d = delegate();
    auto& slot = m_rowViews[size_t(component)][size_t(row)];
    // The row's previous view goes in as the one to reuse, and the answer replaces it in the
    // cache.
    if (auto v = dynamic_cast<PickerViewViewForRow*>(d.get())) slot = v->pickerViewViewForRow(self(), row, component, slot);
    return slot;
}

void PickerView::pickRow(int row, int component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    // Stored before the callback, so the delegate already reads the new row. An out-of-range row
    // is ignored here, whereas selectRow clamps it.
    m_selected[size_t(component)] = row;
    auto d = delegate();
    if (auto s = dynamic_cast<PickerViewDidSelectRow*>(d.get())) s->pickerViewDidSelectRow(self(), row, component);
}

std::string PickerView::dumpText() const {
    // counts as last loaded: the dump does not make the picker ask its data source
    std::string out;
    // self() is not const, and the delegate takes a non-const picker.
    auto me = const_cast<PickerView*>(this);
    auto d = delegate();
    auto t = dynamic_cast<PickerViewTitleForRow*>(d.get());
    if (!t || !m_loaded) return {};
    for (size_t c = 0; c < m_rows.size(); ++c) {
        if (m_rows[c] == 0) continue;
        if (!out.empty()) out += " | ";
        out += t->pickerViewTitleForRow(me->self(), m_selected[c], int(c));
    }
    return out;
}

std::string PickerView::screenLine() const {
    auto me = const_cast<PickerView*>(this);
    auto d = delegate();
    auto t = dynamic_cast<PickerViewTitleForRow*>(d.get());
    if (!t || !m_loaded) return {};
    std::string out;
    for (size_t c = 0; c < m_rows.size(); ++c) {
        if (m_rows[c] == 0) continue;
        // The text is empty only at the first wheel with rows, so two wheels read like "wheel: [a]
        // b | c [d]".
        out += out.empty() ? "wheel:" : " |";
        for (int row = 0; row < m_rows[c]; ++row) {
            const std::string title = t->pickerViewTitleForRow(me->self(), row, int(c));
            out += row == m_selected[c] ? " [" + title + "]" : " " + title;
        }
    }
    return out;
}

void PickerView::paint(GraphicsContext& ctx) {
    PickerView& picker = *this;
    Rect b = picker.bounds();
    int comps = picker.numberOfComponents();
    if (comps <= 0) return;
    double rowH = 32, cw = b.width() / comps, cy = b.midY();
    ctx.saveState();
    ctx.clipToRect(b);
    for (int c = 0; c < comps; ++c) {
        int rows = picker.numberOfRowsInComponent(c);
        int sel = picker.selectedRowInComponent(c);
        // Up to three rows either side of the selection. An empty wheel has sel -1 and rows 0, so
        // no row passes the check below.
        for (int d = -3; d <= 3; ++d) {
            int row = sel + d;
            if (row < 0 || row >= rows) continue;
            double fade = 1.0 - std::abs(d) * 0.22;
            Font f = Font::system(d == 0 ? 21 : 19);
            // At 320 by 216 with two wheels, cw is 160 and cy is 108: the selected row spans y 92
            // to 124, and the row at d = 3 runs from 188 to 220, cut by the clip at 216.
            Rect r(b.x() + c * cw + 4, cy - rowH / 2 + d * rowH, cw - 8, rowH);
            paint::textCentred(ctx, picker.titleForRow(row, c), r, f, Color::white(d == 0 ? 0 : 0.45, fade),
                            TextAlignment::Center, LineBreakMode::TruncateTail, 1);
        }
    }
    paint::hairline(ctx, b.minX(), b.maxX(), cy - rowH / 2, paint::kHairline);
    paint::hairline(ctx, b.minX(), b.maxX(), cy + rowH / 2, paint::kHairline);
    ctx.restoreState();
}

}  // namespace platform
