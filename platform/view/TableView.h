#pragma once
// A table: sections of rows in a scroll view. The data source gives counts and cells; the
// delegate (optional one-method interfaces) heights, header views and selection. Only the
// rows in sight have cells; a row that scrolls away gives its cell to the reuse queue of its
// identifier, from which dequeueReusableCell hands it out again.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/view/IndexPath.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableViewCell.h"

namespace platform {

class GraphicsContext;

class TableView;

// The data source's required callbacks. Its optional ones are separate interfaces that the
// same object also derives from (the table finds them with dynamic_cast). Delegates: derive
// from the optional interfaces only; each brings in the empty delegate base once (virtually).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                               const IndexPath& indexPath) = 0;
};
struct TableViewNumberOfSections {
    virtual ~TableViewNumberOfSections() = default;
    virtual int numberOfSectionsInTableView(const std::shared_ptr<TableView>& table) = 0;
};
struct TableViewTitleForHeader {
    virtual ~TableViewTitleForHeader() = default;
    virtual std::string tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>& table, int section) = 0;
};
struct TableViewTitleForFooter {
    virtual ~TableViewTitleForFooter() = default;
    virtual std::string tableViewTitleForFooterInSection(const std::shared_ptr<TableView>& table, int section) = 0;
};
struct TableViewCanEditRow {
    virtual ~TableViewCanEditRow() = default;
    virtual bool tableViewCanEditRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) = 0;
};
struct TableViewCommitEditingStyle {
    virtual ~TableViewCommitEditingStyle() = default;
    virtual void tableViewCommitEditingStyle(const std::shared_ptr<TableView>& table, TableViewCellEditingStyle style,
                                             const IndexPath& indexPath) = 0;
};

// The table's delegate is also its scroll delegate.
class TableViewDelegate : public virtual ScrollViewDelegate {};
struct TableViewHeightForRow : virtual TableViewDelegate {
    virtual double tableViewHeightForRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) = 0;
};
struct TableViewHeightForHeader : virtual TableViewDelegate {
    virtual double tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>& table, int section) = 0;
};
struct TableViewHeightForFooter : virtual TableViewDelegate {
    virtual double tableViewHeightForFooterInSection(const std::shared_ptr<TableView>& table, int section) = 0;
};
struct TableViewViewForHeader : virtual TableViewDelegate {
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(const std::shared_ptr<TableView>& table, int section) = 0;
};
struct TableViewViewForFooter : virtual TableViewDelegate {
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(const std::shared_ptr<TableView>& table, int section) = 0;
};
// Answers the row to select instead, or none to select nothing.
struct TableViewWillSelectRow : virtual TableViewDelegate {
    virtual std::optional<IndexPath> tableViewWillSelectRow(const std::shared_ptr<TableView>& table,
                                                            const IndexPath& indexPath) = 0;
};
struct TableViewDidSelectRow : virtual TableViewDelegate {
    virtual void tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) = 0;
};
struct TableViewDidDeselectRow : virtual TableViewDelegate {
    virtual void tableViewDidDeselectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) = 0;
};
struct TableViewWillDisplayCell : virtual TableViewDelegate {
    virtual void tableViewWillDisplayCell(const std::shared_ptr<TableView>& table, const std::shared_ptr<TableViewCell>& cell,
                                          const IndexPath& indexPath) = 0;
};
struct TableViewAccessoryButtonTapped : virtual TableViewDelegate {
    virtual void tableViewAccessoryButtonTapped(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) = 0;
};
struct TableViewEditingStyleForRow : virtual TableViewDelegate {
    virtual TableViewCellEditingStyle tableViewEditingStyleForRow(const std::shared_ptr<TableView>& table,
                                                                  const IndexPath& indexPath) = 0;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableView : public ScrollView {
public:
    void paintOverSubviews(GraphicsContext& ctx) override;
    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    TableView(Rect frame, TableViewStyle style);
    std::string className() const override { return "UITableView"; }

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> d);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> d);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; }
    double sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(double h) { m_headerHeight = h; }
    double sectionFooterHeight() const { return m_footerHeight; }
    void setSectionFooterHeight(double h) { m_footerHeight = h; }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { m_separatorStyle = s; }
    const Color& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color c) { m_separatorColor = std::move(c); }
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(std::shared_ptr<View> v);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(std::shared_ptr<View> v);
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> v);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool on, bool animated = false);

    // Counts as last loaded from the data source.
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // Forgets every cell and asks the data source again (selection is cleared).
    void reloadData();
    // Asks again for these rows' heights and (visible ones') cells.
    void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
    // The data source has already changed; the table reloads.
    void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void beginUpdates();
    void endUpdates();

    // A queued cell with the identifier (after prepareForReuse), or none.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    // Visible cells, top to bottom, and their rows.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The cell of a visible row, or none.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    // Content coordinates.
    Rect rectForRow(const IndexPath& indexPath);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    // Header view of a section in sight (the delegate's, or a label with the title), or none.
    std::shared_ptr<View> headerViewForSection(int section);

    // Selection as code does it: no delegate calls.
    void selectRow(std::optional<IndexPath> indexPath, bool animated = false,
                   TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRow(const IndexPath& indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // A person's tap on a row: willSelectRow (which may redirect or refuse), the old row's
    // deselection (didDeselectRow), selection, didSelectRow. Answers the row selected.
    std::optional<IndexPath> tapRow(const IndexPath& indexPath);
    // A person's swipe-to-delete and confirm: canEditRow (yes when not answered), then
    // commitEditingStyle(Delete). Answers whether it was committed.
    bool swipeToDelete(const IndexPath& indexPath);

    void handleTap(Point local) override;
    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    struct SectionGeometry {
        double top = 0, headerHeight = 0, footerHeight = 0;
        std::vector<double> rowTops, rowHeights;
        std::string headerTitle, footerTitle;
        double bottom() const;
    };
    std::shared_ptr<TableView> self();
    void ensureGeometry();
    void computeGeometry();
    void tile();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void dropVisible();
    bool validRow(const IndexPath& ip);
    std::shared_ptr<View> makeHeaderView(int section);

    TableViewStyle m_style = TableViewStyle::Plain;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight = 44, m_headerHeight = 22, m_footerHeight = 0;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color m_separatorColor = Color::white(0.88);
    std::shared_ptr<View> m_tableHeader, m_tableFooter, m_backgroundView;
    bool m_allowsSelection = true;
    bool m_editing = false;

    bool m_geometryValid = false;
    bool m_computing = false;   // a data-source/delegate callback is running inside layout
    bool m_tiling = false;
    bool m_loaded = false;      // the data source has been asked at least once
    bool m_dirty = false;       // a reload came in while tiling
    int m_updates = 0;
    std::vector<SectionGeometry> m_sections;
    double m_contentTop = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<int, std::shared_ptr<View>> m_headers;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reuse;
    std::optional<IndexPath> m_selected;
};

}  // namespace platform
