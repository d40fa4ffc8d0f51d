#pragma once
// "教练评价": the student rates one of the coaches the school lets them rate, with one of
// three grades; the two lower grades also need the teaching attitude and skill written
// down. JxPjComView is a stand-alone panel with the same rating controls.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"
#include "ui/KeyBoardWithToolBar.h"
#include "ui/MyActionSheet.h"

namespace qy {

class JxJlPjViewController : public BaseViewController,
                             public platform::GestureRecognizerShouldBegin,
                             public platform::PickerViewDataSource,
                             public platform::PickerViewTitleForRow,
                             public MyActionSheetDelegate,
                             public KeyBoardCalcContentOffset,
                             public KeyBoardDidClickDoneButton,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate {
    QY_CLASS(JxJlPjViewController, BaseViewController)
public:
    JxJlPjViewController();

    void viewDidLoad() override;

    // Opens (true) or closes the coach picker; the arrow turns with it.
    void setIsUp(bool up);
    bool isUp() const { return m_isUp; }
    void animiate(bool up);
    void setSelectedJl(platform::Value coach);
    // Selects the first coach when none is chosen yet.
    void reloadData();
    void selectPj(const std::shared_ptr<platform::View>& sender);
    // Sends the rating. Nothing is sent without a coach or a grade, nor while a rating is out.
    void commint(const std::shared_ptr<platform::View>& sender);

    const platform::Value& teachers() const { return m_teachers; }
    const platform::Value& selectedJl() const { return m_selectedJl; }
    const std::shared_ptr<MyActionSheet>& sheet() const { return m_sheet; }
    const std::shared_ptr<platform::View>& jxComView() const { return m_jxComView; }
    const std::shared_ptr<platform::View>& jxTeacherView() const { return m_jxTeacherView; }
    const std::shared_ptr<platform::SegmentedControl>& segMent() const { return m_segMent; }
    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<platform::TextField>& textField1() const { return m_textField1; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }
    const std::shared_ptr<platform::Label>& teacher() const { return m_teacher; }
    const std::shared_ptr<platform::Label>& jlLabel() const { return m_jlLabel; }
    const std::shared_ptr<platform::ImageView>& arrow() const { return m_arrow; }

    bool gestureRecognizerShouldBegin(const std::shared_ptr<platform::GestureRecognizer>& g) override;
    int numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>& picker) override;
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>& picker, int component) override;
    std::string pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>& picker, int row, int component) override;
    void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) override;
    // The sheet closed without a choice: the arrow comes to rest, the choice stays.
    void didCancelSheet(MyActionSheet& sheet) override;
    int currentRowOfSheet(MyActionSheet&) override { return MyActionSheet::rowOf(m_teachers, m_selectedJl); }
    void calcContentOffset(int offset) override;
    void didClickDoneButton() override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    void askTeachers();
    void teachersFailed();
    void scrollTo(double y);

    std::shared_ptr<JxWebServiceAsk> m_getTearchers, m_commitPj;
    platform::Value m_teachers;
    platform::Value m_selectedJl;
    std::shared_ptr<MyActionSheet> m_sheet;
    bool m_isUp = false;
    // The coach list has answered / a rating is out.
    bool m_listArrived = false;
    bool m_listFailed = false;  // the coaches could not be fetched: a tap on the button asks again
    std::shared_ptr<platform::View> m_jxTeacherView, m_jxComView;
    std::shared_ptr<platform::Label> m_teacher, m_jlLabel;
    std::shared_ptr<platform::ImageView> m_arrow;
    std::shared_ptr<platform::SegmentedControl> m_segMent;
    std::shared_ptr<platform::TextField> m_textField, m_textField1;
    std::shared_ptr<platform::Button> m_button;
    std::shared_ptr<platform::ScrollView> m_scrollView;
};

// The rating controls as a panel of their own. Made from an interface file it is rounded
// with a dark grey border; made in code it is plain.
class JxPjComView : public platform::View, public platform::InterfaceOwner {
    QY_CLASS(JxPjComView, platform::InterfaceOwner)
public:
    JxPjComView();
    explicit JxPjComView(platform::Rect frame) : platform::View(frame) {}

    // "好" hides the two text fields and shrinks the panel; the lower grades show them.
    void selectPj(const std::shared_ptr<platform::View>& sender);

    const std::shared_ptr<platform::Label>& jlLabel() const { return m_jlLabel; }
    const std::shared_ptr<platform::SegmentedControl>& segMent() const { return m_segMent; }
    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<platform::TextField>& textField1() const { return m_textField1; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }

private:
    std::shared_ptr<platform::Label> m_jlLabel;
    std::shared_ptr<platform::SegmentedControl> m_segMent;
    std::shared_ptr<platform::TextField> m_textField, m_textField1;
    std::shared_ptr<platform::Button> m_button;
};

}  // namespace qy
