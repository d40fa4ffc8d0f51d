#pragma once
// The lesson-booking tab "预约练车": choose a date, then a coach (to list the hours at which
// that coach teaches) or an hour (to list the coaches who teach then); a row of the result
// list opens the booking confirmation page. Every list is asked through the reply cache.

#include <cstdint>
#include <memory>
#include <string>

#include "jx/JxYyCells.h"
#include "platform/core/Value.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"
#include "ui/MyActionSheet.h"

namespace qy {

class JxWebServiceAsk;

class JxYyViewController : public BaseTabViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDidSelectRow,
                           public platform::TableViewHeightForRow,
                           public platform::PickerViewDataSource,
                           public platform::PickerViewTitleForRow,
                           public MyActionSheetDelegate,
                           public platform::GestureRecognizerShouldBegin {
    QY_CLASS(JxYyViewController, BaseTabViewController)
public:
    JxYyViewController();

    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    // The search button: searches again when a date and a coach or an hour are chosen.
    void queryResultBtn(const std::shared_ptr<platform::View>& sender);
    void setSelectedDate(const platform::Value& record);
    void setSelectedTeacher(const platform::Value& record);
    void setSelectedTime(const platform::Value& record);
    // NO clears the hour, the coach and the result list; YES does nothing.
    void clearSelected(bool keep);
    void queryResult();
    // The hour text as a range ("08:30" → "08:30-09:30").
    static std::string timeFor(const std::string& text);
    // Asks the hours of no date; nothing calls it.
    void queryTimes(bool);
    std::string date2() const { return {}; }

    const platform::Value& dates() const { return m_dates; }
    const platform::Value& teachers() const { return m_teachers; }
    const platform::Value& times() const { return m_times; }
    const platform::Value& resultList() const { return m_resultList; }
    const platform::Value& selectedDate() const { return m_selectedDate; }
    const platform::Value& selectedTeacher() const { return m_selectedTeacher; }
    const platform::Value& selectedTime() const { return m_selectedTime; }
    bool byTeacher() const { return m_byTeacher; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::TableView>& tableView1() const { return m_tableView1; }
    const std::shared_ptr<JxYySelectPickerCell>& dateCell() const { return m_dateCell; }
    const std::shared_ptr<JxYySelectPickerCell>& jlCell() const { return m_jlCell; }
    const std::shared_ptr<JxYySelectPickerCell>& timeCell() const { return m_timeCell; }
    // The text a result row shows.
    std::string resultText(int row) const;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    int numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>& picker) override;
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>& picker, int component) override;
    std::string pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>& picker, int row, int component) override;
    void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) override;
    int currentRowOfSheet(MyActionSheet& sheet) override;
    bool gestureRecognizerShouldBegin(const std::shared_ptr<platform::GestureRecognizer>& g) override;

    // Replies, told apart by their action; the ask that a reply answers must still be the
    // current one of its kind.
    void requestJsonFinished(const platform::Value& json, const std::string& address);
    void requestError(const ServiceError& error, const std::string& address);

private:
    enum Kind { DateList, DayLists, Result, TimesList, KindCount };
    // Asks under the kind's current ticket (the caller moves it on for a new choice).
    void ask(const std::shared_ptr<JxWebServiceAsk>& ask, Kind kind, const platform::Value& params, bool busy = true);
    // The date list, asked at load and again by a tap on the date row while it has none.
    void askDates();
    const platform::Value& listFor(const MyActionSheet& sheet) const;
    void openSheet(std::shared_ptr<MyActionSheet>& sheet);
    void reloadResult();

    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::TableView> m_tableView1;
    std::shared_ptr<platform::ImageView> m_flipImageView;
    std::shared_ptr<JxYySelectPickerCell> m_dateCell, m_jlCell, m_timeCell;
    std::shared_ptr<JxWebServiceAsk> m_ask, m_teacherAsk, m_timeAsk, m_queryAsk, m_timesAsk;
    platform::Value m_dates, m_teachers, m_times;
    platform::Value m_selectedDate, m_selectedTeacher, m_selectedTime;
    std::shared_ptr<MyActionSheet> m_dateSheet, m_teacherSheet, m_timeSheet;
    bool m_byTeacher = false;
    platform::Value m_resultList;
    // The current ask of each kind; a reply to an older one is dropped.
    uint64_t m_current[KindCount] = {};
};

}  // namespace qy
