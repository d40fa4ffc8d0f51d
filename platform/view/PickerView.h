#pragma once
// A picker of wheels (components) of rows. Rows come from the data source; titles or views of
// rows and the selection callback from the delegate (optional one-method interfaces).

#include <memory>
#include <string>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(const std::shared_ptr<PickerView>& picker) = 0;
    virtual int pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>& picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
};
struct PickerViewTitleForRow : virtual PickerViewDelegate {
    virtual std::string pickerViewTitleForRow(const std::shared_ptr<PickerView>& picker, int row, int component) = 0;
};
// `reusing` is the view this row showed before, or none.
struct PickerViewViewForRow : virtual PickerViewDelegate {
    virtual std::shared_ptr<View> pickerViewViewForRow(const std::shared_ptr<PickerView>& picker, int row, int component,
                                                       const std::shared_ptr<View>& reusing) = 0;
};
struct PickerViewDidSelectRow : virtual PickerViewDelegate {
    virtual void pickerViewDidSelectRow(const std::shared_ptr<PickerView>& picker, int row, int component) = 0;
};
struct PickerViewWidthForComponent : virtual PickerViewDelegate {
    virtual double pickerViewWidthForComponent(const std::shared_ptr<PickerView>& picker, int component) = 0;
};
struct PickerViewRowHeightForComponent : virtual PickerViewDelegate {
    virtual double pickerViewRowHeightForComponent(const std::shared_ptr<PickerView>& picker, int component) = 0;
};

class PickerView : public View {
public:
    void paint(GraphicsContext& ctx) override;
    PickerView();
    explicit PickerView(Rect frame);
    std::string className() const override { return "UIPickerView"; }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> d) { m_dataSource = std::move(d); }
    std::shared_ptr<PickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d) { m_delegate = std::move(d); }
    bool showsSelectionIndicator() const { return m_showsIndicator; }
    void setShowsSelectionIndicator(bool on) { m_showsIndicator = on; }

    // As the data source answers (0 without one).
    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    // Asks the data source and delegate again; selections are kept within the new counts.
    void reloadAllComponents();
    void reloadComponent(int component);
    // Code's selection: no delegate call. -1 when the component has no rows.
    void selectRow(int row, int component, bool animated = false);
    int selectedRowInComponent(int component);
    // The row's title (delegate) or none.
    std::string titleForRow(int row, int component);
    // The view that shows the row (the delegate's, kept per row), or none.
    std::shared_ptr<View> viewForRow(int row, int component);
    // A person turns the wheel to a row: selects it and tells the delegate.
    void pickRow(int row, int component);

    Size sizeThatFits(Size) const override { return {320, 216}; }
    // The selected row's title of each component.
    std::string dumpText() const override;
    // The text screen shows every row of a wheel, the selected one in brackets, so a person
    // sees what can be chosen: "wheel: [晴屿驾校] 东湾驾校 北岭驾校".
    std::string screenLine() const override;

private:
    std::shared_ptr<PickerView> self();
    void ensureLoaded();
    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    bool m_showsIndicator = false;
    bool m_loaded = false;
    std::vector<int> m_rows;       // per component
    std::vector<int> m_selected;   // per component
    std::vector<std::vector<std::shared_ptr<View>>> m_rowViews;
};

}  // namespace platform
