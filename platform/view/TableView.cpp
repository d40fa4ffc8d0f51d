/*
 * Lays out a scrolling list of sections and rows and keeps cells for the rows that overlap the
 * current bounds. Counts, titles and heights from the data source and delegate become a list of
 * section positions in content coordinates; tile() then compares those positions with the bounds,
 * returns departed cells to the reuse pools and asks the source for the missing ones. Layout,
 * scrolling and reloads lead to tile(), and the first layout triggers the initial load. Callbacks
 * may call back into the table, so m_computing and m_tiling block re-entry, while m_dirty asks the
 * running tile() for another pass.
 */
#include "platform/view/TableView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

#include "platform/view/Label.h"

namespace platform {

namespace {
// Cells kept per identifier beyond those in sight; more would only hold memory.
constexpr size_t kReuseLimit = 24;
}  // namespace

// Adds up the stored heights on each call. With top 100, a header of 22, three rows of 44 and no
// footer it gives 254, which is also where the next section starts.
double TableView::SectionGeometry::bottom() const {
    double h = headerHeight + footerHeight;
    for (double r : rowHeights) h += r;
    return top + h;
}

TableView::TableView(TableViewStyle style) : ScrollView(Rect(0, 0, 320, 480)), m_style(style) {
    if (style == TableViewStyle::Grouped) {
        m_headerHeight = 10;
        m_footerHeight = 10;
    }
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb255(239, 239, 244) : Color::white());
}

TableView::TableView(Rect frame, TableViewStyle style) : TableView(style) { setFrame(frame); }

// Callbacks receive the table as a shared_ptr, so the table must already be owned by one; calling
// this from a constructor would throw.
std::shared_ptr<TableView> TableView::self() { return std::static_pointer_cast<TableView>(shared_from_this()); }

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
    m_dataSource = std::move(d);
    // Clearing the loaded flag makes the next layout pass run a full reloadData() against the new
    // source.
    m_loaded = false;
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    m_delegate = d;
    // The scroll view holds its own reference to the same object for scroll callbacks, so both
    // must change together. A delegate that has already gone locks to null here.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (m_tableHeader) m_tableHeader->removeFromSuperview();
    m_tableHeader = std::move(v);
    if (m_tableHeader) addSubview(m_tableHeader);
    // The header's height shifts the rows below it, so their stored positions are stale. Before
    // the first load there are no cells to move, and the initial layout will take the header into
    // account.
    m_geometryValid = false;
    if (m_loaded) tile();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (m_tableFooter) m_tableFooter->removeFromSuperview();
    m_tableFooter = std::move(v);
    if (m_tableFooter) addSubview(m_tableFooter);
    m_geometryValid = false;
    if (m_loaded) tile();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(v);
    // Index 0 keeps the background behind everything else; tile() relies on this when it inserts
    // cells at index 1.
    if (m_backgroundView) insertSubview(m_backgroundView, 0);
}

void TableView::setEditing(bool on, bool) { m_editing = on; }

// --- geometry ---

void TableView::ensureGeometry() {
    // While a computation is running, a callback that asks for geometry gets the previous sections
    // instead of starting a nested computation.
    if (!m_geometryValid && !m_computing) computeGeometry();
}

void TableView::computeGeometry() {
    m_computing = true;
    auto me = self();
    auto ds = dataSource();
    int sections = 0;
    // No data source means no sections. A source that doesn't implement the section count gets
    // one, and a negative count is treated as zero.
    if (ds) {
        sections = 1;
        if (auto q = dynamic_cast<TableViewNumberOfSections*>(ds.get())) sections = std::max(0, q->numberOfSectionsInTableView(me));
    }
    // Results are gathered in a local list and moved into m_sections at the end, so callbacks that
    // query the table meanwhile see the complete previous layout rather than a half-built one.
    std::vector<SectionGeometry> geo(static_cast<size_t>(sections));
    auto del = delegate();
    double y = m_tableHeader ? m_tableHeader->frame().height() : 0;
    m_contentTop = y;
    for (int s = 0; s < sections; ++s) {
        auto& g = geo[size_t(s)];
        // every callback below may be the app's code, which may ask the table back
        ds = dataSource();
        del = delegate();
        int rows = ds ? std::max(0, ds->tableViewNumberOfRowsInSection(me, s)) : 0;
        // A dynamic_cast of a null pointer gives null, so a source or delegate that has gone away
        // is skipped just like one that lacks the interface.
        if (auto q = dynamic_cast<TableViewTitleForHeader*>(ds.get())) g.headerTitle = q->tableViewTitleForHeaderInSection(me, s);
        if (auto q = dynamic_cast<TableViewTitleForFooter*>(ds.get())) g.footerTitle = q->tableViewTitleForFooterInSection(me, s);
        bool grouped = m_style == TableViewStyle::Grouped;
        // The delegate's height wins, even when it is zero. Otherwise the default height applies
        // if there is a title, a delegate that supplies header views, or the grouped style; a
        // plain section with none of these keeps height 0 and shows no header.
        if (auto q = dynamic_cast<TableViewHeightForHeader*>(del.get())) g.headerHeight = q->tableViewHeightForHeaderInSection(me, s);
        else if (!g.headerTitle.empty() || dynamic_cast<TableViewViewForHeader*>(del.get()) || grouped) g.headerHeight = m_headerHeight;
        if (auto q = dynamic_cast<TableViewHeightForFooter*>(del.get())) g.footerHeight = q->tableViewHeightForFooterInSection(me, s);
        else if (!g.footerTitle.empty() || dynamic_cast<TableViewViewForFooter*>(del.get()) || grouped) g.footerHeight = m_footerHeight;
        // Negative heights are cut to zero so that positions never run backwards down the table.
        g.headerHeight = std::max(0.0, g.headerHeight);
        g.footerHeight = std::max(0.0, g.footerHeight);
        g.top = y;
        y += g.headerHeight;
        // Rows are stacked from the running y. With a 50-point table header view and a titled
        // plain section of default sizes, the section top is 50, the rows start at 72 and 116, and
        // y ends at 160.
        for (int r = 0; r < rows; ++r) {
            double h = m_rowHeight;
            // The delegate is held weakly and may be replaced or released by the previous
            // callback, so it is locked again for each row.
            del = delegate();
            if (auto q = dynamic_cast<TableViewHeightForRow*>(del.get())) h = q->tableViewHeightForRow(me, {s, r});
            h = std::max(0.0, h);
            g.rowTops.push_back(y);
            g.rowHeights.push_back(h);
            y += h;
        }
        y += g.footerHeight;
    }
    m_sections = std::move(geo);
    if (m_tableFooter) {
        Rect f = m_tableFooter->frame();
        // The footer view follows the last section, is stretched to the table's width and keeps
        // its own height.
        m_tableFooter->setFrame(Rect(0, y, bounds().width(), f.height()));
        y += f.height();
    }
    if (m_tableHeader) {
        Rect f = m_tableHeader->frame();
        m_tableHeader->setFrame(Rect(0, 0, bounds().width(), f.height()));
    }
    // The content width records the bounds width this geometry was made for; layoutSubviews()
    // compares the two to notice a resize. m_computing is still set here, so a tile() set off by
    // the size change only marks the table dirty.
    setContentSize({bounds().width(), y});
    m_computing = false;
    m_geometryValid = true;
}

bool TableView::validRow(const IndexPath& ip) {
    ensureGeometry();
    // The section is checked before it is used as an index, so an arbitrary path can be passed in.
    // Methods that index m_sections by a caller's path go through this test first.
    return ip.section >= 0 && size_t(ip.section) < m_sections.size() && ip.row >= 0 &&
           size_t(ip.row) < m_sections[size_t(ip.section)].rowHeights.size();
}

int TableView::numberOfSections() {
    // m_sections still holds the previous layout during a computation, so a callback gets the
    // count from before the current reload.
    if (m_computing) return int(m_sections.size());
    ensureGeometry();
    return int(m_sections.size());
}

int TableView::numberOfRowsInSection(int section) {
    if (m_computing) {
        // asked from inside a data-source or delegate callback: the source knows best
        auto ds = dataSource();
        return ds ? std::max(0, ds->tableViewNumberOfRowsInSection(self(), section)) : 0;
    }
    ensureGeometry();
    if (section < 0 || size_t(section) >= m_sections.size()) return 0;
    return int(m_sections[size_t(section)].rowHeights.size());
}

Rect TableView::rectForRow(const IndexPath& ip) {
    if (!validRow(ip)) return {};
    auto& g = m_sections[size_t(ip.section)];
    return Rect(0, g.rowTops[size_t(ip.row)], bounds().width(), g.rowHeights[size_t(ip.row)]);
}

Rect TableView::rectForSection(int section) {
    ensureGeometry();
    if (section < 0 || size_t(section) >= m_sections.size()) return {};
    auto& g = m_sections[size_t(section)];
    // Spans the header, the rows and the footer of the section.
    return Rect(0, g.top, bounds().width(), g.bottom() - g.top);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureGeometry();
    if (section < 0 || size_t(section) >= m_sections.size()) return {};
    auto& g = m_sections[size_t(section)];
    return Rect(0, g.top, bounds().width(), g.headerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureGeometry();
    for (size_t s = 0; s < m_sections.size(); ++s) {
        auto& g = m_sections[s];
        // Each row owns its top edge but not its bottom edge: with rows at 72 and 116, a point at
        // y 116 belongs to the second. Rows of zero height can't be hit, and points on headers,
        // footers or gaps find nothing.
        for (size_t r = 0; r < g.rowTops.size(); ++r)
            if (p.y >= g.rowTops[r] && p.y < g.rowTops[r] + g.rowHeights[r] && p.x >= 0 && p.x < bounds().width())
                return IndexPath{int(s), int(r)};
    }
    return std::nullopt;
}

// --- cells ---

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    if (!cell) return;
    // The cell leaves the view before its identifier is looked at, so a cell without one is also
    // taken off screen and then simply let go.
    cell->removeFromSuperview();
    const std::string& id = cell->reuseIdentifier();
    if (id.empty()) return;
    auto& pool = m_reuse[id];
    // A cell queued twice could be handed out for two rows at once, hence the search. When the
    // pool is full the cell is not kept.
    if (pool.size() < kReuseLimit && std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    // Uses find rather than the index operator, so asking for an unknown identifier doesn't create
    // an empty pool.
    auto it = m_reuse.find(identifier);
    if (identifier.empty() || it == m_reuse.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    // Taking the cell out of the pool hands it to the caller; it comes back through enqueue() when
    // its row leaves the view or is reloaded.
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::dropVisible() {
    // The map is emptied before the cells are queued, so no row still points at a cell that is
    // free for reuse. Header views aren't pooled; tile() builds them again.
    auto visible = std::move(m_visible);
    m_visible.clear();
    for (auto& [ip, cell] : visible) enqueue(cell);
    for (auto& [s, h] : m_headers) h->removeFromSuperview();
    m_headers.clear();
}

// Asks the delegate first, then falls back to a label with the title, and gives null when there is
// neither. The section must be a valid index; tile() adds the view and sets its frame.
std::shared_ptr<View> TableView::makeHeaderView(int section) {
    auto me = self();
    auto del = delegate();
    if (auto q = dynamic_cast<TableViewViewForHeader*>(del.get()))
        if (auto v = q->tableViewViewForHeaderInSection(me, section)) return v;
    auto& g = m_sections[size_t(section)];
    if (g.headerTitle.empty()) return nullptr;
    auto label = std::make_shared<Label>();
    label->setText(g.headerTitle);
    label->setFont(Font::boldSystem(m_style == TableViewStyle::Grouped ? 17 : 16));
    label->setBackgroundColor(m_style == TableViewStyle::Plain ? Color::rgb255(247, 247, 247) : Color::clear());
    return label;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

void TableView::tile() {
    // A call from inside a callback only leaves a mark, because a nested run would change
    // m_visible while the outer one is iterating over it.
    if (m_tiling || m_computing) {
        m_dirty = true;
        return;
    }
    m_tiling = true;
    // Holds the table alive even if a callback drops the last outside reference to it.
    auto keep = self();
    // A pass is repeated when a callback asked for a reload. The limit stops a source that reloads
    // on every request from looping forever.
    for (int pass = 0; pass < 4; ++pass) {
        m_dirty = false;
        ensureGeometry();
        Rect b = bounds();
        // The bounds origin is the scroll offset, so y0 to y1 is the visible strip of content. At
        // offset 100 and height 480 that is 100 to 580: a row from 72 to 116 is wanted, one
        // starting at 580 is not.
        double y0 = b.y(), y1 = b.maxY();
        std::vector<IndexPath> want;
        for (size_t s = 0; s < m_sections.size(); ++s) {
            auto& g = m_sections[s];
            if (g.bottom() <= y0 || g.top >= y1) continue;
            for (size_t r = 0; r < g.rowTops.size(); ++r) {
                double top = g.rowTops[r], h = g.rowHeights[r];
                // Rows are added in section and row order, which leaves the list sorted for the
                // binary search below. Rows without height get no cell.
                if (h > 0 && top < y1 && top + h > y0) want.push_back({int(s), int(r)});
            }
        }
        // rows that left the view give their cells back first, so the data source can reuse them
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (!std::binary_search(want.begin(), want.end(), it->first)) {
                auto cell = it->second;
                it = m_visible.erase(it);
                enqueue(cell);
            } else {
                ++it;
            }
        }
        for (auto& ip : want) {
            if (m_dirty) break;
            auto found = m_visible.find(ip);
            std::shared_ptr<TableViewCell> cell = found == m_visible.end() ? nullptr : found->second;
            if (!cell) {
                auto ds = dataSource();
                if (ds) cell = ds->tableViewCellForRow(keep, ip);
                // The source may have reloaded the table while making the cell, and this row may
                // no longer exist. The cell is not placed and the next pass starts from fresh
                // positions.
                if (m_dirty) break;
                // a data source that gives no cell gets an empty row rather than a crash
                if (!cell) cell = std::make_shared<TableViewCell>();
                // If the source returns a cell that is already showing another row, the old entry
                // is removed so that one cell never stands for two rows.
                for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
                    if (it->second == cell) {
                        m_visible.erase(it);
                        break;
                    }
                m_visible[ip] = cell;
                // A reused cell may carry the state of its former row, so selection is set from
                // m_selected either way. This is also how a row selected while out of sight gets
                // its highlight.
                cell->setSelected(m_selected && *m_selected == ip);
                // Cells go in just above the background view, or at the very back without one, so
                // they stay below the section headers, which are added on top.
                insertSubview(cell, m_backgroundView ? 1 : 0);
                auto del = delegate();
                if (auto q = dynamic_cast<TableViewWillDisplayCell*>(del.get())) q->tableViewWillDisplayCell(keep, cell, ip);
            }
            auto& g = m_sections[size_t(ip.section)];
            // Cells kept from an earlier pass are placed again too, since heights, positions or
            // the width may have changed.
            cell->setFrame(Rect(0, g.rowTops[size_t(ip.row)], b.width(), g.rowHeights[size_t(ip.row)]));
            cell->layoutIfNeeded();
        }
        if (m_dirty) continue;
        // section headers in sight
        for (auto it = m_headers.begin(); it != m_headers.end();) {
            int s = it->first;
            // The index is tested first because a reload may have left fewer sections than there
            // are header views.
            bool keepIt = size_t(s) < m_sections.size() && m_sections[size_t(s)].headerHeight > 0 &&
                          m_sections[size_t(s)].top < y1 && m_sections[size_t(s)].top + m_sections[size_t(s)].headerHeight > y0;
            if (!keepIt) {
                it->second->removeFromSuperview();
                it = m_headers.erase(it);
            } else {
                ++it;
            }
        }
        for (size_t s = 0; s < m_sections.size(); ++s) {
            auto& g = m_sections[s];
            if (g.headerHeight <= 0 || g.top >= y1 || g.top + g.headerHeight <= y0) continue;
            // The lookup creates an empty entry, which is erased again if no view can be made;
            // m_headers therefore doesn't keep null views.
            auto& slot = m_headers[int(s)];
            if (!slot) {
                slot = makeHeaderView(int(s));
                if (!slot) {
                    m_headers.erase(int(s));
                    continue;
                }
                addSubview(slot);
            }
            // The header sits at its section's top in content coordinates, so it scrolls away with
            // its rows rather than sticking to the top edge.
            slot->setFrame(Rect(0, g.top, b.width(), g.headerHeight));
        }
        if (!m_dirty) break;
    }
    m_tiling = false;
}

void TableView::reloadData() {
    if (m_computing) {
        // from inside a height callback: the pass that is running will be redone
        m_geometryValid = false;
        m_dirty = true;
        return;
    }
    m_loaded = true;
    m_selected.reset();
    // Old cells enter the reuse pools before tile() runs, so the data source can dequeue them
    // while rebuilding the same rows.
    dropVisible();
    m_geometryValid = false;
    computeGeometry();
    Point off = contentOffset();
    Point clamped = clampedOffset(off);
    // Fewer rows can leave the offset past the new end of the content, and it is then pulled back.
    // An offset that clamping would increase, such as one above the top, is left alone.
    if (clamped.y < off.y) {
        Rect b = bounds();
        b.origin.y = clamped.y;
        setBounds(b);  // silently, as a reload does not scroll
    }
    // Called from a callback inside tile(): the running loop sees the mark and starts another pass
    // with the new sections.
    if (m_tiling) {
        m_dirty = true;
        return;
    }
    tile();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    if (!m_loaded) {
        reloadData();
        return;
    }
    // Dropping a visible cell makes tile() see the row as missing and ask the source for it again.
    // Rows out of sight need nothing here, as they have no cell.
    for (auto& ip : rows) {
        auto it = m_visible.find(ip);
        if (it == m_visible.end()) continue;
        auto cell = it->second;
        m_visible.erase(it);
        enqueue(cell);
    }
    // Geometry is recomputed for the whole table, not just these rows, since a changed height
    // moves everything below it. The selection survives, unlike in reloadData().
    m_geometryValid = false;
    if (m_tiling) {
        m_dirty = true;
        return;
    }
    tile();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
    std::vector<IndexPath> rows;
    for (int s : sections)
        for (int r = 0; r < numberOfRowsInSection(s); ++r) rows.push_back({s, r});
    // Removing the header views makes tile() ask for them again, which picks up changed titles.
    for (int s : sections) {
        auto it = m_headers.find(s);
        if (it != m_headers.end()) {
            it->second->removeFromSuperview();
            m_headers.erase(it);
        }
    }
    reloadRows(rows, animation);
}

void TableView::insertRows(const std::vector<IndexPath>&, TableViewRowAnimation) {
    // The paths are not used: the whole table is reloaded at once, or inside an update group not
    // until its outermost endUpdates().
    if (m_updates == 0) reloadData();
}

void TableView::deleteRows(const std::vector<IndexPath>&, TableViewRowAnimation) {
    if (m_updates == 0) reloadData();
}

void TableView::beginUpdates() { ++m_updates; }

void TableView::endUpdates() {
    // Groups nest: after begin, begin, end, end, the table reloads once, at the second end. An
    // endUpdates() without a matching begin does nothing.
    if (m_updates > 0 && --m_updates == 0) {
        // reloadData() clears the selection, so it is saved and put back by index path if that row
        // still exists.
        auto keep = m_selected;
        reloadData();
        if (keep && validRow(*keep)) selectRow(keep);
    }
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    if (!m_loaded) reloadData();
    std::vector<std::shared_ptr<TableViewCell>> out;
    // The map is ordered by index path, which gives the cells from top to bottom.
    for (auto& [ip, cell] : m_visible) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    if (!m_loaded) reloadData();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : m_visible) out.push_back(ip);
    return out;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) {
    // During a computation or a tiling pass this only looks the row up, so a callback asking for a
    // cell doesn't set off a reload. Rows out of sight give null.
    if (!m_loaded && !m_computing && !m_tiling) reloadData();
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell) {
    for (auto& [ip, c] : m_visible)
        if (c == cell) return ip;
    return std::nullopt;
}

// --- selection ---

void TableView::selectRow(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
    // The old selection is cleared before the new path is checked, so passing none or an invalid
    // row simply deselects.
    if (m_selected) {
        if (auto c = cellForRow(*m_selected)) c->setSelected(false, animated);
        m_selected.reset();
    }
    if (!ip || !validRow(*ip)) return;
    m_selected = ip;
    if (auto c = cellForRow(*ip)) c->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRow(*ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    if (m_selected && *m_selected == ip) m_selected.reset();
    // The cell's highlight is turned off even when the row isn't the recorded selection.
    if (auto c = cellForRow(ip)) c->setSelected(false, animated);
}

void TableView::scrollToRow(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    if (!validRow(ip)) return;
    Rect r = rectForRow(ip);
    double h = bounds().height();
    Point p = contentOffset();
    // For a row from 440 to 484 in a view 480 high, Top gives 440, Middle 462 - 240 = 222 and
    // Bottom 484 - 480 = 4. The result is clamped below, so rows near either end may not reach the
    // requested place.
    switch (position) {
    case TableViewScrollPosition::Top: p.y = r.y(); break;
    case TableViewScrollPosition::Middle: p.y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: p.y = r.maxY() - h; break;
    case TableViewScrollPosition::None:
        scrollRectToVisible(r, animated);
        return;
    }
    setContentOffset(clampedOffset(p), animated);
}

std::optional<IndexPath> TableView::tapRow(const IndexPath& ip) {
    if (!m_loaded) reloadData();
    if (!m_allowsSelection || !validRow(ip)) return std::nullopt;
    auto me = self();
    std::optional<IndexPath> target = ip;
    auto del = delegate();
    if (auto q = dynamic_cast<TableViewWillSelectRow*>(del.get())) target = q->tableViewWillSelectRow(me, ip);
    // The delegate may have redirected the tap, so the row it names is checked as well as the one
    // tapped.
    if (!target || !validRow(*target)) return std::nullopt;
    // Tapping the row that is already selected skips the deselection but still reports didSelect.
    if (m_selected && *m_selected != *target) {
        IndexPath old = *m_selected;
        deselectRow(old, false);
        del = delegate();
        if (auto q = dynamic_cast<TableViewDidDeselectRow*>(del.get())) q->tableViewDidDeselectRow(me, old);
    }
    // Recorded before the didSelect callback, so a delegate that asks the table for its selection
    // there gets the new row.
    m_selected = target;
    if (auto c = cellForRow(*target)) c->setSelected(true, false);
    del = delegate();
    if (auto q = dynamic_cast<TableViewDidSelectRow*>(del.get())) q->tableViewDidSelectRow(me, *target);
    return target;
}

bool TableView::swipeToDelete(const IndexPath& ip) {
    if (!validRow(ip)) return false;
    auto me = self();
    auto ds = dataSource();
    // This raw pointer stays valid because ds holds the source until the method returns.
    auto commit = dynamic_cast<TableViewCommitEditingStyle*>(ds.get());
    // without a commit callback the platform offers no delete
    if (!commit) return false;
    // Both checks are optional: a row counts as editable, and its style as Delete, unless the
    // source or delegate says otherwise.
    if (auto q = dynamic_cast<TableViewCanEditRow*>(ds.get()))
        if (!q->tableViewCanEditRow(me, ip)) return false;
    auto del = delegate();
    if (auto q = dynamic_cast<TableViewEditingStyleForRow*>(del.get()))
        if (q->tableViewEditingStyleForRow(me, ip) != TableViewCellEditingStyle::Delete) return false;
    // The table doesn't remove the row itself. The source has to change its data and then tell the
    // table, for example through deleteRows().
    commit->tableViewCommitEditingStyle(me, TableViewCellEditingStyle::Delete, ip);
    return true;
}

void TableView::handleTap(Point local) {
    // The point is compared with row positions as they stand, so it must be in content
    // coordinates, with the scroll offset included.
    if (auto ip = indexPathForRowAtPoint(local)) tapRow(*ip);
}

void TableView::layoutSubviews() {
    if (!m_loaded) {
        reloadData();
        return;
    }
    // Row frames and the content size depend on the width, so a changed width forces a
    // recomputation; a change of height alone only needs new tiling.
    m_geometryValid = m_geometryValid && contentSize().width == bounds().width();
    tile();
}

void TableView::contentOffsetDidChange() {
    // Scrolling before the first load has nothing to tile; the first layout does the loading.
    if (m_loaded) tile();
}

void TableView::paintOverSubviews(GraphicsContext& ctx) {
    TableView& table = *this;
    if (table.separatorStyle() == TableViewCellSeparatorStyle::None) return;
    double inset = paint::modernLook() && table.style() == TableViewStyle::Plain ? 15 : 0;
    // Separators are drawn after the subviews, so cell backgrounds can't cover them. Lines appear
    // only under real cells, not in the empty space below the last row.
    for (const auto& sub : table.subviews()) {
        auto cell = std::dynamic_pointer_cast<TableViewCell>(sub);
        if (!cell || cell->isHidden() || cell->alpha() < 0.01) continue;
        Rect f = cell->frame();
        // The line lies half a point inside the cell's bottom edge: for a cell from 72 to 116 it
        // is at 115.5.
        paint::hairline(ctx, f.minX() + inset, f.maxX(), f.maxY() - 0.5, table.separatorColor());
    }
}

}  // namespace platform
