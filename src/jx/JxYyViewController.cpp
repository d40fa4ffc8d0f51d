/*
 * Guides a booking through dependent choices: a date brings in that day's coach and hour lists,
 * and choosing a coach or an hour clears the other and asks for matching results. Taps on the
 * three choice rows open picker sheets, whose selection goes through the setSelected methods and
 * from there to queryResult. Replies come back through one handler that sorts them by action into
 * the member lists read by the tables and pickers. m_byTeacher decides which query is sent and how
 * result rows are read. For each kind of ask, the ticket must be raised before the ask is sent, so
 * that late replies can be told apart.
 */
#include "jx/JxYyViewController.h"

#include "account/LoginState.h"
#include "jx/JxText.h"
#include "jx/JxYyComViewController.h"
#include "net/JxWebServiceAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/TapGestureRecognizer.h"
#include "ui/FailureTexts.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// Shared by the choice rows and the result rows.
constexpr double kRowHeight = 44;

// Parameters in the order given; a missing value ends the set there, so it and the keys
// after it are not sent.
Value paramsUntilMissing(std::initializer_list<std::pair<const char*, Value>> fields) {
    auto params = Value::dictionary();
    for (const auto& [key, value] : fields) {
        if (value.isNull()) break;
        params.set(key, value);
    }
    return params;
}

}  // namespace

JxYyViewController::JxYyViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_pre.png", "jx_pre_press.png", "预约练车", 1));
}

void JxYyViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("预约练车");
    // The cells must exist before the tables get their data source and before the dates are asked:
    // tableViewCellForRow hands out these very objects, and setSelectedDate uses m_dateCell
    // without a null check.
    m_dateCell = JxYySelectPickerCell::load();
    m_jlCell = JxYySelectPickerCell::load();
    m_timeCell = JxYySelectPickerCell::load();
    const std::pair<std::shared_ptr<JxYySelectPickerCell>, const char*> captions[] = {
        {m_dateCell, "预约日期:"}, {m_jlCell, "按教练查询:"}, {m_timeCell, "按时段查询:"}};
    for (const auto& [cell, caption] : captions) {
        if (cell->first()) cell->first()->setText(caption);
        if (cell->second()) cell->second()->setText("");
    }

    auto self = std::dynamic_pointer_cast<JxYyViewController>(shared_from_this());
    // Both tables share this object as data source and delegate, so the table callbacks compare
    // the table pointer to know which one is asking.
    for (const auto& table : {m_tableView, m_tableView1}) {
        if (!table) continue;
        table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    // No results exist yet, so this hides the result table from the start.
    reloadResult();

    askDates();

    for (const auto& cell : {m_dateCell, m_jlCell, m_timeCell}) {
        // The recognizer gets a delegate but no action: the tap is handled entirely in
        // gestureRecognizerShouldBegin.
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(self));
        cell->addGestureRecognizer(tap);
    }
}

void JxYyViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    if (auto item = tabBar->navigationItem()->leftBarButtonItem())
        if (auto custom = item->customView()) custom->setHidden(true);
}

void JxYyViewController::askDates() {
    if (!m_ask) {
        m_ask = std::make_shared<JxWebServiceAsk>();
        m_ask->setAction("getDate");
    }
    // Raised on each call, so after repeated taps on an empty date row only the newest ask may
    // fill the list.
    ++m_current[DateList];
    ask(m_ask, DateList, Value());
}

std::string JxYyViewController::timeFor(const std::string& text) { return jx::timeRange(text); }

void JxYyViewController::ask(const std::shared_ptr<JxWebServiceAsk>& ask, Kind kind, const Value& params, bool busy) {
    // Each ask carries its ticket: a later choice of the same kind drops its late answer.
    const uint64_t ticket = m_current[kind];
    PageAsk how;
    how.busy = busy;
    // The ticket is captured by value and compared when the reply arrives. Choosing one date takes
    // DayLists from 0 to 1 and both its asks carry 1; a second date makes it 2, and a reply still
    // carrying 1 is ignored. Failures are filtered the same way, so an outdated ask shows no toast
    // either.
    how.onReply = [this, kind, ticket](const Value& json, const std::string& address) {
        if (m_current[kind] == ticket) requestJsonFinished(json, address);
    };
    how.onFailure = [this, kind, ticket](const ServiceError& error, const std::string& address) {
        if (m_current[kind] == ticket) requestError(error, address);
    };
    requests().sendCached(ask, params, std::move(how));
}

void JxYyViewController::setSelectedDate(const Value& record) {
    m_selectedDate = record;
    if (m_dateCell->second()) m_dateCell->second()->setText(platform::textOf(record["date"]));
    // A null record only replaces the selection and its label; the coach, hour and results stay,
    // and nothing is asked.
    if (record.isNull()) return;
    // Coach and hour belong to the previous day, so they go before the new day's lists are asked.
    // The date just stored is not touched.
    clearSelected(false);
    const Value params = paramsUntilMissing({{"strDate", record["date"]}, {"strTeamName", jx::studentInfo("teamName")}});
    if (!m_teacherAsk) {
        m_teacherAsk = std::make_shared<JxWebServiceAsk>();
        m_teacherAsk->setAction("getTeacher");
    }
    if (!m_timeAsk) {
        m_timeAsk = std::make_shared<JxWebServiceAsk>();
        m_timeAsk->setAction("getTime");
    }
    // The lists of an earlier day are no choices for this one. One ticket for both lists of
    // the day: a later date drops both.
    m_teachers = Value();
    m_times = Value();
    // Raised once, before both asks: raising it between them would make the coach reply look
    // outdated.
    ++m_current[DayLists];
    ask(m_teacherAsk, DayLists, params);
    ask(m_timeAsk, DayLists, params);
}

void JxYyViewController::setSelectedTeacher(const Value& record) {
    m_selectedTeacher = record;
    if (m_jlCell->second()) m_jlCell->second()->setText(platform::textOf(record["name"]));
    // The null branch returns before any query. That ends the mutual calls between this method and
    // setSelectedTime, each of which clears the other with a null record.
    if (record.isNull()) {
        m_byTeacher = false;
        return;
    }
    // Set before the hour is cleared; clearing the hour leaves the flag alone, so queryResult sees
    // true and asks for this coach's hours.
    m_byTeacher = true;
    setSelectedTime(Value());
    queryResult();
}

void JxYyViewController::setSelectedTime(const Value& record) {
    m_selectedTime = record;
    if (m_timeCell->second()) m_timeCell->second()->setText(record.isNull() ? "" : timeFor(platform::textOf(record["date"])));
    if (record.isNull()) return;
    m_byTeacher = false;
    // Clearing the coach also sets m_byTeacher to false, which agrees with the line above, so
    // queryResult asks for the coaches free at this hour.
    setSelectedTeacher(Value());
    queryResult();
}

void JxYyViewController::clearSelected(bool keep) {
    if (keep) return;
    // Both calls take the null branch, so clearing sends no query.
    setSelectedTime(Value());
    setSelectedTeacher(Value());
    m_resultList = Value();
    ++m_current[Result];  // a result still on its way belongs to the old choice
    reloadResult();
}

void JxYyViewController::queryResult() {
    // One ask object serves both searches, so its action is set anew in each branch before it is
    // sent.
    if (!m_queryAsk) m_queryAsk = std::make_shared<JxWebServiceAsk>();
    Value params;
    if (m_byTeacher && !m_selectedTeacher.isNull()) {
        m_queryAsk->setAction("getTimes");
        params = paramsUntilMissing({{"strTeaNo", m_selectedTeacher["no"]}, {"strDate", m_selectedDate["date"]}});
    } else if (!m_byTeacher && !m_selectedTime.isNull()) {
        m_queryAsk->setAction("getTeachers");
        params = paramsUntilMissing({{"strTime", m_selectedTime["date"]},
                                     {"strDate", m_selectedDate["date"]},
                                     {"strTeamname", jx::studentInfo("teamName")}});
    }
    // The old rows go before the new ask leaves, so they are never shown under the new choice; if
    // the ask fails, the table stays hidden.
    m_resultList = Value();
    ++m_current[Result];
    reloadResult();
    // Null means neither branch ran, that is, no coach or hour matches the mode. The list has
    // still been emptied and earlier replies outdated.
    if (params.isNull()) return;
    ask(m_queryAsk, Result, params);  // under the ticket just taken
}

void JxYyViewController::queryResultBtn(const std::shared_ptr<View>&) {
    if (m_dates.count() == 0 || m_selectedDate.isNull()) return;
    if (m_selectedTeacher.isNull() && m_selectedTime.isNull()) return;
    queryResult();
}

void JxYyViewController::queryTimes(bool) {
    if (!m_timesAsk) {
        m_timesAsk = std::make_shared<JxWebServiceAsk>();
        m_timesAsk->setAction("getTime");
    }
    ++m_current[TimesList];
    ask(m_timesAsk, TimesList, Value(), false);
}

void JxYyViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // getTimes and getTime differ in purpose: the first returns results for a chosen coach, the
    // second the hours offered in the picker.
    const char* const actions[] = {"getDate", "getTimes", "getTeachers", "getTeacher", "getTime"};
    std::string action;
    for (const char* a : actions)
        if (isReplyTo(address, "jx", a)) action = a;
    if (action.empty()) return;
    auto response = ServiceResponse::initWithJson(json);
    Value list = response ? response->result()["array"] : Value();
    // An empty array passes this test: it is stored without a toast and simply leaves the picker
    // or result table with nothing to show.
    if (!list.isArray()) {
        // A reply without its list is told like a failure; the reply cache has not kept it,
        // so the next ask (a tap on the empty date row) fetches again.
        list = Value();
        ToastView::me()->show(action == "getDate" ? "查询预约日期出错!" : kRequestFailed, 3.0);
    }
    if (action == "getDate") {
        m_dates = list;
        // Only the first date list picks a date by itself, and that starts the coach and hour
        // asks. A date already chosen is kept when the list comes again.
        if (m_selectedDate.isNull() && list.count() > 0) setSelectedDate(list[0]);
    } else if (action == "getTimes" || action == "getTeachers") {
        m_resultList = list;
        // resultText reads "time" or "name" by this flag, so it has to match the list before the
        // table reloads.
        m_byTeacher = action == "getTimes";
        reloadResult();
    } else if (action == "getTeacher") {
        m_teachers = list;
    } else {
        m_times = list;
    }
}

void JxYyViewController::requestError(const ServiceError&, const std::string& address) {
    // The lists keep what they held; the user learns why nothing changed.
    ToastView::me()->show(isReplyTo(address, "jx", "getDate") ? "查询预约日期出错!" : kRequestFailed, 3.0);
}

void JxYyViewController::reloadResult() {
    if (!m_tableView1) return;
    m_tableView1->setHidden(m_resultList.count() == 0);
    m_tableView1->reloadData();
}

std::string JxYyViewController::resultText(int row) const {
    const Value record = m_resultList[row];
    // Row 0 of a coach's hours with time "08:30" reads "1、08:30-09:30"; in a search by hour the
    // same row shows the coach's name after the number.
    const std::string text = m_byTeacher ? timeFor(platform::textOf(record["time"])) : platform::textOf(record["name"]);
    return std::to_string(row + 1) + "、" + text;
}

int JxYyViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    if (table == m_tableView) return 3;
    return int(m_resultList.count());
}

std::shared_ptr<TableViewCell> JxYyViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                      const IndexPath& indexPath) {
    if (table == m_tableView) {
        // The choice rows are three fixed cells in display order, not reused ones, so the labels
        // set by the setSelected methods stay with them.
        const std::shared_ptr<TableViewCell> rows[] = {m_dateCell, m_jlCell, m_timeCell};
        return indexPath.row >= 0 && indexPath.row < 3 ? rows[indexPath.row] : std::make_shared<TableViewCell>();
    }
    auto cell = std::dynamic_pointer_cast<JxYyListCell>(table->dequeueReusableCell("JxYyListCell"));
    if (!cell) cell = JxYyListCell::load();
    if (cell->label()) cell->label()->setText(resultText(indexPath.row));
    return cell;
}

double JxYyViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath&) { return kRowHeight; }

void JxYyViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    // Taps on the choice table end here, since its rows react through their recognizers. The row
    // is checked against the current list before it is used as an index.
    if (table != m_tableView1 || indexPath.row < 0 || size_t(indexPath.row) >= m_resultList.count()) return;
    const Value tapped = m_resultList[indexPath.row];
    // The tapped row supplies whichever half was not chosen beforehand. An hour taken from the
    // results holds its text under "time", while one chosen in the picker holds it under "date".
    const Value teacher = m_byTeacher ? m_selectedTeacher : tapped;
    const Value time = m_byTeacher ? tapped : m_selectedTime;
    pushViewController(JxYyComViewController::create(m_selectedDate, teacher, time, true));
}

const Value& JxYyViewController::listFor(const MyActionSheet& sheet) const {
    // Sheets are recognized by address; one that is neither the date nor the coach sheet gets the
    // hours.
    if (m_dateSheet.get() == &sheet) return m_dates;
    if (m_teacherSheet.get() == &sheet) return m_teachers;
    return m_times;
}

int JxYyViewController::numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) { return 1; }

int JxYyViewController::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>& picker, int) {
    auto sheet = std::dynamic_pointer_cast<MyActionSheet>(picker);
    return sheet ? int(listFor(*sheet).count()) : 0;
}

std::string JxYyViewController::pickerViewTitleForRow(const std::shared_ptr<PickerView>& picker, int row, int) {
    auto sheet = std::dynamic_pointer_cast<MyActionSheet>(picker);
    if (!sheet) return {};
    const Value record = listFor(*sheet)[row];
    if (sheet == m_dateSheet) return platform::textOf(record["date"]);
    if (sheet == m_teacherSheet) return platform::textOf(record["name"]);
    return timeFor(platform::textOf(record["date"]));
}

void JxYyViewController::didSelectedView(const std::shared_ptr<View>&, int index, MyActionSheet& sheet) {
    const Value& list = listFor(sheet);
    if (index < 0 || size_t(index) >= list.count()) return;
    const Value record = list[index];
    if (&sheet == m_dateSheet.get()) setSelectedDate(record);
    else if (&sheet == m_teacherSheet.get()) setSelectedTeacher(record);
    else setSelectedTime(record);
}

int JxYyViewController::currentRowOfSheet(MyActionSheet& sheet) {
    const Value& chosen = &sheet == m_dateSheet.get() ? m_selectedDate : &sheet == m_teacherSheet.get() ? m_selectedTeacher : m_selectedTime;
    return MyActionSheet::rowOf(listFor(sheet), chosen);
}

// The sheet is passed by reference so that creation fills the member itself. listFor compares
// against that member, and with a copy it would take a new date sheet for the hour sheet. Later
// calls reuse the same sheet.
void JxYyViewController::openSheet(std::shared_ptr<MyActionSheet>& sheet) {
    if (!sheet) {
        sheet = MyActionSheet::create();
        auto self = std::dynamic_pointer_cast<JxYyViewController>(shared_from_this());
        sheet->setDataSource(std::weak_ptr<PickerViewDataSource>(self));
        sheet->setDelegate(std::weak_ptr<PickerViewDelegate>(self));
        sheet->setCurretnController(weak_from_this());
    }
    if (listFor(*sheet).count() == 0) return;
    sheet->showInView(view());
}

bool JxYyViewController::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) {
    auto tapped = g ? g->view() : nullptr;
    if (!tapped) return false;
    // A sheet opens only over a list that has arrived and is not empty.
    if (tapped == m_dateCell && m_dates.count() > 0) openSheet(m_dateSheet);
    else if (tapped == m_dateCell) askDates();
    else if (tapped == m_jlCell && m_teachers.count() > 0) openSheet(m_teacherSheet);
    else if (tapped == m_timeCell && m_times.count() > 0) openSheet(m_timeSheet);
    // The work is already done, so the recognizer is refused every time. A tap on the coach or
    // hour row without a list does nothing, while one on an empty date row has asked again.
    return false;
}

QY_BINDINGS(JxYyViewController) {
    return Table()
        .outlet("tableView", &Self::m_tableView)
        .outlet("tableView1", &Self::m_tableView1)
        .outlet("flipImageView", &Self::m_flipImageView)
        .action("queryResultBtn:", &Self::queryResultBtn);
}

QY_REGISTER_VIEW_CONTROLLER(JxYyViewController)

}  // namespace qy
