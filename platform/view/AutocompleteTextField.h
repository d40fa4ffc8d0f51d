#pragma once
// A text field that offers suggestions in a small table under itself while it edits.
//
// After a pause in typing (and at once when the field takes the focus) the field asks its
// data source for suggestions for the text typed. The ask runs on the field's own fetch
// queue, never on the main loop; the field then orders the answer by closeness to the typed
// text, keeps the first rows (3 by default), marks the matched part in bold, and hands the
// rows back to the main loop, where the table shows them. An answer that comes back after
// a newer ask was made, or after the field stopped editing, is dropped. Choosing a row puts
// its text into the field, closes the table and tells the delegate; it sends no other event.
//
// Cells are made by class name from the class registry under the reuse identifier given
// with registerCellClass (a plain cell when none is given).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/IndexPath.h"
#include "platform/view/TableView.h"
#include "platform/view/TextField.h"

namespace platform {

class AutocompleteTextField;
class Timer;
class WorkQueue;

// A suggestion that is more than a text.
class AutocompletionObject {
public:
    virtual ~AutocompletionObject() = default;
    virtual std::string autocompleteString() const = 0;
};

struct AutocompleteSuggestion {
    std::string text;
    std::shared_ptr<const AutocompletionObject> object;  // none for a plain text
};
using AutocompleteSuggestions = std::vector<AutocompleteSuggestion>;

// Asked on the field's fetch queue, not the main loop, so it must be safe to call from
// there while the main loop runs. It calls the handler once, before it returns. `field`
// says which field asks; it is for comparing only and must not be touched off the main loop.
class AutocompleteDataSource {
public:
    virtual ~AutocompleteDataSource() = default;
    virtual void autoCompleteTextFieldPossibleCompletions(const AutocompleteTextField* field, const std::string& text,
                                                          const std::function<void(AutocompleteSuggestions)>& handler) = 0;
};

// The delegate's callbacks (main loop), each optional.
class AutocompleteDelegate {
public:
    virtual ~AutocompleteDelegate() = default;
};
struct AutocompleteDidSelect : virtual AutocompleteDelegate {
    virtual void autoCompleteTextFieldDidSelect(const std::shared_ptr<AutocompleteTextField>& field,
                                                const std::string& text,
                                                const std::shared_ptr<const AutocompletionObject>& object,
                                                const IndexPath& indexPath) = 0;
};

// The table under the field, so a person (and the driver) can tell it from result tables.
class AutocompleteSuggestionTable : public TableView {
public:
    AutocompleteSuggestionTable() : TableView(TableViewStyle::Plain) {}
    std::string className() const override { return "AutocompleteSuggestionTable"; }
};

class AutocompleteTextField : public TextField,
                              public TableViewDataSource,
                              public TableViewDidSelectRow {
public:
    // A row as the table shows it: the text, its bold runs and the supplier's object.
    struct Row {
        std::string text;
        std::vector<TextSpan> bold;
        std::shared_ptr<const AutocompletionObject> object;
    };

    AutocompleteTextField();
    explicit AutocompleteTextField(Rect frame);
    ~AutocompleteTextField() override;
    std::string className() const override { return "AutocompleteTextField"; }

    // The supplier is kept (it is called from the fetch queue and must outlive each ask);
    // several fields may share one.
    void setAutoCompleteDataSource(std::shared_ptr<AutocompleteDataSource> source) { m_dataSource = std::move(source); }
    const std::shared_ptr<AutocompleteDataSource>& autoCompleteDataSource() const { return m_dataSource; }
    void setAutoCompleteDelegate(std::weak_ptr<AutocompleteDelegate> d) { m_autoDelegate = std::move(d); }

    void registerCellClass(std::string className, std::string reuseIdentifier);
    const std::string& cellClassName() const { return m_cellClass; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const Color& autoCompleteTableCellBackgroundColor() const { return m_cellBackground; }
    void setAutoCompleteTableCellBackgroundColor(Color c) { m_cellBackground = std::move(c); }
    double autoCompleteRowHeight() const { return m_rowHeight; }
    void setAutoCompleteRowHeight(double h) { m_rowHeight = h > 0 ? h : m_rowHeight; }
    int maximumNumberOfAutoCompleteRows() const { return m_maxRows; }
    void setMaximumNumberOfAutoCompleteRows(int n) { m_maxRows = n > 0 ? n : 1; }
    // Seconds of quiet after a keystroke before the field asks.
    double autoCompleteFetchDelay() const { return m_fetchDelay; }
    void setAutoCompleteFetchDelay(double s) { m_fetchDelay = s >= 0 ? s : 0; }

    // Asks for suggestions for the current text now (the focus does this by itself).
    void fetchAutoCompleteSuggestions();
    // Closes the suggestion table.
    void closeAutoCompleteTable();
    bool isAutoCompleteTableShown() const;
    const std::shared_ptr<AutocompleteSuggestionTable>& autoCompleteTable() const { return m_table; }
    const std::vector<Row>& autoCompleteRows() const { return m_rows; }
    // A person choosing row `row` of the table; false when there is no such row.
    bool selectSuggestion(int row);

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Where the suggestion table stands in `parent` (the field's superview): seen whole above
    // the keyboard and its bar when it fits, under the field or else over it.
    Rect tablePlace(const View& parent) const;
    // Ordering and bold marking as the field applies them to a supplier's answer (runs on the
    // fetch queue; public so its cost can be measured).
    static std::vector<Row> rankSuggestions(const std::string& typed, AutocompleteSuggestions suggestions, int maxRows);
    // Asks started and not yet answered on the main loop, over all fields (the program waits
    // on them before it shows the screen).
    static int fetchesInFlight() { return s_inFlight.load(); }
    // Blocks until this field's fetch queue has run every ask given so far (tests).
    void waitForFetchQueue();

    // The table's questions (the field is its data source and delegate).
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                       const IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) override;

protected:
    void textDidChange() override;
    void forceResignFirstResponder() override;

private:
    std::shared_ptr<AutocompleteTextField> me();
    void scheduleFetch();
    void answered(unsigned long generation, const std::string& term, std::vector<Row> rows);
    void showTable();

    std::shared_ptr<AutocompleteDataSource> m_dataSource;
    std::weak_ptr<AutocompleteDelegate> m_autoDelegate;
    std::string m_cellClass;
    std::string m_reuseIdentifier = "AutocompleteCell";
    Color m_cellBackground = Color::white();
    double m_rowHeight = 40;
    int m_maxRows = 3;
    double m_fetchDelay = 0.1;
    unsigned long m_generation = 0;
    std::shared_ptr<Timer> m_pending;
    std::vector<Row> m_rows;
    std::shared_ptr<AutocompleteSuggestionTable> m_table;
    // last: destroyed first, so an ask still running finishes before the rest goes
    std::unique_ptr<WorkQueue> m_queue;

    static std::atomic<int> s_inFlight;
};

}  // namespace platform
