/*
 * Lets a student choose a coach, grade them and send the rating. Loading the page requests the
 * coach list; its reply fills m_teachers, selects the first coach and shows the rating panel, or
 * hides it when the list is empty. A tap on the coach box opens a picker whose callbacks change
 * m_selectedJl, while the segment control decides whether the two text fields are needed.
 * commint() checks all this before sending, and both replies return through requestJsonFinished()
 * or requestError(), told apart by address. JxPjComView at the end holds the same controls with
 * its own layout numbers.
 */
#include "jx/JxJlPjViewController.h"

#include <numbers>

#include "account/LoginState.h"
#include "jx/JxPageSupport.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/TapGestureRecognizer.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// Indexed directly by the selected segment, so the order must match the segments: segment 1 sends
// "一般". Index 0 is also the one grade that needs no text.
const char* const kGrades[] = {"好", "一般", "差"};

// Read from the login info at each request, so the coach list and the rating both carry the stage
// held at that moment.
Value stageOfStudent() { return jxLoginInfo()["state"]["state"]; }

void showFields(const std::shared_ptr<TextField>& a, const std::shared_ptr<TextField>& b, bool shown) {
    if (a) a->setHidden(!shown);
    if (b) b->setHidden(!shown);
}

// A missing field reads as empty, so commint() treats it as not filled in and refuses a lower
// grade.
std::string fieldText(const std::shared_ptr<TextField>& field) { return field ? field->text() : std::string(); }

}  // namespace

JxJlPjViewController::JxJlPjViewController() { setTitle("教练评价"); }

void JxJlPjViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto self = shared_from_this();
    // Each box is paired with its corner radius, 10 for the coach box and 12 for the rating panel;
    // the rest of the styling is shared.
    for (const auto& box : {std::make_pair(m_jxTeacherView, 10.0), std::make_pair(m_jxComView, 12.0)}) {
        if (!box.first) continue;
        box.first->layer().cornerRadius = box.second;
        box.first->layer().borderColor = Color::lightGray();
        box.first->layer().borderWidth = 1;
        box.first->layer().masksToBounds = true;
    }
    if (m_jxTeacherView) {
        auto tap = std::make_shared<TapGestureRecognizer>();
        // The recognizer gets no action of its own. The page, as its delegate, does the work in
        // gestureRecognizerShouldBegin().
        tap->setDelegate(std::dynamic_pointer_cast<GestureRecognizerDelegate>(self));
        m_jxTeacherView->addGestureRecognizer(tap);
    }
    askTeachers();
    if (auto bar = toolBar()) {
        bar->setDelegate(std::dynamic_pointer_cast<KeyBoardWithToolBarDelegate>(self));
        // The toolbar is given the two text fields as its controls; its callbacks come back as
        // calcContentOffset() and didClickDoneButton().
        bar->setControlList({m_textField, m_textField1});
    }
}

void JxJlPjViewController::askTeachers() {
    if (!m_getTearchers) m_getTearchers = jx::makeAsk("getTeachersPJ");
    // Cleared before sending: while this request is out, neither m_listArrived nor m_listFailed is
    // set, so further taps on the rating button do not send it again.
    m_listFailed = false;
    auto form = Value::dictionary();
    form.set("strStuId", jxStudentId());
    form.set("strStage", stageOfStudent());
    requests().send(m_getTearchers, form);
}

void JxJlPjViewController::teachersFailed() {
    // This flag is what lets the next tap in commint() ask for the list again.
    m_listFailed = true;
    ToastView::me()->show("获取可评价教练失败!", 3.0);
}

bool JxJlPjViewController::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>&) {
    // The question whether the tap may begin serves as the tap itself: the picker state is toggled
    // here, and returning false keeps the recognizer from going on to recognize it.
    setIsUp(!m_isUp);
    return false;
}

// Records the state, shows the sheet when opening and turns the arrow to match. With false the
// sheet itself is not touched; the sheet's own callbacks use that path once it has been answered
// or cancelled.
void JxJlPjViewController::setIsUp(bool up) {
    m_isUp = up;
    if (up && m_teachers.count() > 0) {
        // The sheet is made on first use and kept. Its rows are read from m_teachers through the
        // data source methods, so it holds no list of its own here.
        if (!m_sheet) {
            auto self = shared_from_this();
            m_sheet = MyActionSheet::create();
            m_sheet->setDelegate(std::dynamic_pointer_cast<PickerViewDelegate>(self));
            m_sheet->setDataSource(std::dynamic_pointer_cast<PickerViewDataSource>(self));
        }
        m_sheet->showInView(view());
    }
    animiate(up);
}

void JxJlPjViewController::animiate(bool up) {
    if (!m_arrow) return;
    View::beginAnimations("arrow");
    // Both transforms are absolute, a quarter turn or none, so repeated calls with the same value
    // do not add up.
    m_arrow->setTransform(up ? Transform::rotation(-std::numbers::pi / 2) : Transform::identity());
    View::commitAnimations();
}

int JxJlPjViewController::numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) { return 1; }

int JxJlPjViewController::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int) {
    return int(m_teachers.count());
}

std::string JxJlPjViewController::pickerViewTitleForRow(const std::shared_ptr<PickerView>&, int row, int) {
    return platform::textOf(m_teachers[row]["name"]);
}

void JxJlPjViewController::didCancelSheet(MyActionSheet&) { setIsUp(false); }

void JxJlPjViewController::didSelectedView(const std::shared_ptr<View>&, int index, MyActionSheet&) {
    // The index is checked against the current list before it is used, with negatives refused
    // before the conversion to size_t.
    if (index < 0 || m_teachers.count() == 0 || size_t(index) >= m_teachers.count()) return;
    setSelectedJl(m_teachers[index]);
    setIsUp(false);
}

// Takes its own Value and moves it into the member, then writes the name to both labels, the one
// in the coach box and the one in the rating panel. The number sent later comes from the same
// record, so name and number stay together.
void JxJlPjViewController::setSelectedJl(Value coach) {
    m_selectedJl = std::move(coach);
    const std::string name = platform::textOf(m_selectedJl["name"]);
    if (m_teacher) m_teacher->setText(name);
    if (m_jlLabel) m_jlLabel->setText(name);
}

void JxJlPjViewController::reloadData() {
    if (!m_selectedJl && m_teachers.count() > 0) setSelectedJl(m_teachers[0]);
}

// Lays out the rating panel for the chosen grade. Grade 0 gives a height of 120 with the button at
// y 70; grades 1 and 2 give 198 and 150, leaving room for the text fields. A missing segment
// control counts as grade 0.
void JxJlPjViewController::selectPj(const std::shared_ptr<View>&) {
    const int index = m_segMent ? m_segMent->selectedSegmentIndex() : 0;
    // The fields are about to be hidden, so they give up the keyboard first. Their text is kept,
    // but commint() leaves it out for grade 0.
    if (index == 0) {
        if (m_textField) m_textField->resignFirstResponder();
        if (m_textField1) m_textField1->resignFirstResponder();
    }
    View::beginAnimations("grade");
    if (m_jxComView) {
        const Rect f = m_jxComView->frame();
        m_jxComView->setFrame(Rect(f.x(), f.y(), f.width(), index == 0 ? 120 : 198));
    }
    if (m_button) {
        const Rect f = m_button->frame();
        m_button->setFrame(Rect(f.x(), index == 0 ? 70 : 150, f.width(), f.height()));
    }
    showFields(m_textField, m_textField1, index != 0);
    View::commitAnimations();
}

// The checks run from cheapest to most specific, and the first failure ends the tap with its own
// message. For example, grade 1 with the first field filled and the second empty stops at
// "请填写教学技能" and sends nothing.
void JxJlPjViewController::commint(const std::shared_ptr<View>&) {
    if (requests().committing()) return;
    if (!m_listArrived) {
        // The coaches could not be fetched: this tap asks again, and its outcome is told.
        if (m_listFailed) askTeachers();
        // Without an answered list there is no coach to rate, so the tap ends here whether or not
        // it started a new list request.
        return;
    }
    // Unlike selectPj(), a missing control does not stand for the first grade here, so no grade is
    // assumed on the student's behalf.
    const int index = m_segMent ? m_segMent->selectedSegmentIndex() : SegmentedControl::NoSegment;
    // A rating names a coach and a grade, or it is not sent at all.
    const std::string coachNumber = platform::textOf(m_selectedJl["no"]);
    if (coachNumber.empty()) {
        ToastView::me()->show("请选择教练", 3.0);
        return;
    }
    // This range check also protects the index into kGrades below, which has exactly three
    // entries.
    if (index < 0 || index > 2) {
        ToastView::me()->show("请选择评价", 3.0);
        return;
    }
    if (index > 0) {
        if (fieldText(m_textField).empty()) {
            ToastView::me()->show("请填写教学态度", 3.0);
            return;
        }
        if (fieldText(m_textField1).empty()) {
            ToastView::me()->show("请填写教学技能", 3.0);
            return;
        }
    }
    auto form = Value::dictionary();
    form.set("strTeaNo", coachNumber);
    form.set("strStuId", jxStudentId());
    form.set("strStage", stageOfStudent());
    form.set("strPingJ", kGrades[index]);
    // Grade 0 sends four fields; grades 1 and 2 add the two texts, already known to be non-empty.
    if (index > 0) {
        form.set("strJXTD", fieldText(m_textField));
        form.set("strJXJN", fieldText(m_textField1));
    }
    if (!m_commitPj) m_commitPj = jx::makeAsk("TeacherPJ");
    requests().send(m_commitPj, form, {.once = true});
}

// Handles both replies. A list reply without an array counts as a failed fetch and can be retried,
// while an empty array is a valid answer: it sets m_listArrived, tells the student and hides the
// rating panel.
void JxJlPjViewController::requestJsonFinished(const Value& json, const std::string& address) {
    const bool list = isReplyTo(address, "jx", "getTeachersPJ");
    const bool rating = !list && isReplyTo(address, "jx", "TeacherPJ");
    if (!list && !rating) return;
    auto response = ServiceResponse::initWithJson(json);
    if (list && (!response || !response->result()["array"].isArray())) {
        teachersFailed();
        return;
    }
    if (!response) return;
    if (list) {
        const Value array = response->result()["array"];
        m_teachers = array.isArray() ? array : Value();
        m_listArrived = true;
        if (m_teachers.count() == 0) ToastView::me()->show("没有可评价的教练!", 3.0);
        if (m_jxComView) m_jxComView->setHidden(m_teachers.count() == 0);
        // Comes after m_teachers is replaced, as it picks its default coach from that list and
        // leaves an existing choice alone.
        reloadData();
        return;
    }
    // Only the text "Y" is success and leaves the page; another value keeps it open with the
    // student's entries in place.
    if (response->result()["success"] == Value("Y")) {
        ToastView::me()->show("评价成功!", 2.0);
        back();
    } else {
        ToastView::me()->show("评价失败!", 2.0);
    }
}

// Each failure is logged, but only the two requests of this page show a message. A failed list
// also goes through teachersFailed() so that it can be asked again.
void JxJlPjViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("jx", address + ": " + error.description());
    const bool list = isReplyTo(address, "jx", "getTeachersPJ");
    const bool rating = !list && isReplyTo(address, "jx", "TeacherPJ");
    if (list) teachersFailed();
    else if (rating) ToastView::me()->show("评价教练失败!", 3.0);
}

void JxJlPjViewController::scrollTo(double y) {
    if (!m_scrollView) return;
    View::animate(0.2, 0, AnimationCurve::Linear, {}, [&] { m_scrollView->setContentOffset(Point{0, y}); });
}

// Scrolls 15 points beyond the offset the toolbar reports: 60 becomes 75. The done button scrolls
// back to 0.
void JxJlPjViewController::calcContentOffset(int offset) { scrollTo(offset + 15); }

void JxJlPjViewController::didClickDoneButton() { scrollTo(0); }

// The strings must match the outlet and action names in the interface file, including the colon at
// the end of an action.
QY_BINDINGS(JxJlPjViewController) {
    return Table()
        .outlet("jxTeacherView", &Self::m_jxTeacherView)
        .outlet("teacher", &Self::m_teacher)
        .outlet("arrow", &Self::m_arrow)
        .outlet("jxComView", &Self::m_jxComView)
        .outlet("jlLabel", &Self::m_jlLabel)
        .outlet("segMent", &Self::m_segMent)
        .outlet("textField", &Self::m_textField)
        .outlet("textField1", &Self::m_textField1)
        .outlet("button", &Self::m_button)
        .outlet("scrollView", &Self::m_scrollView)
        .action("selectPj:", &Self::selectPj)
        .action("commint:", &Self::commint);
}
// The more tab creates this page by its class name, so renaming the class means changing its row
// entry too.
QY_REGISTER_VIEW_CONTROLLER(JxJlPjViewController)

// ---- the stand-alone panel ----

JxPjComView::JxPjComView() {
    layer().cornerRadius = 5;
    layer().borderColor = Color::darkGray();
    layer().borderWidth = 1;
    setClipsToBounds(true);
}

// Same rule as the page's selectPj(), with this panel's own sizes: 134 high for the first grade,
// 214 for the others.
void JxPjComView::selectPj(const std::shared_ptr<View>&) {
    const bool good = !m_segMent || m_segMent->selectedSegmentIndex() == 0;
    View::beginAnimations("grade");
    showFields(m_textField, m_textField1, !good);
    const Rect b = bounds();
    setBounds(Rect(b.x(), b.y(), b.width(), good ? 134 : 214));
    if (m_button) {
        // the button's middle at 89 or 169 points down the panel
        const Rect f = m_button->frame();
        // The middle is turned into a top edge by taking off half the height: a button 40 high
        // lands at y 69 or 149.
        m_button->setFrame(Rect(f.x(), (good ? 89 : 169) - f.height() / 2, f.width(), f.height()));
    }
    View::commitAnimations();
}

QY_BINDINGS(JxPjComView) {
    return Table()
        .outlet("jlLabel", &Self::m_jlLabel)
        .outlet("segMent", &Self::m_segMent)
        .outlet("textField", &Self::m_textField)
        .outlet("textField1", &Self::m_textField1)
        .outlet("button", &Self::m_button)
        .action("selectPj:", &Self::selectPj);
}
QY_REGISTER_VIEW(JxPjComView)

}  // namespace qy
