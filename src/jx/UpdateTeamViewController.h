#pragma once
// "团队切换": the form with which a student who has a team asks to move to another one: the
// old and the new team, one of three reasons and, for the two about a coach, the coach of the
// old team it concerns. Pushed first, then given both teams with loadWithNew.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextView.h"
#include "ui/BaseViewController.h"
#include "ui/KeyBoardWithToolBar.h"
#include "ui/MyActionSheet.h"

namespace qy {

class UpdateTeamViewController : public BaseViewController,
                                 public platform::PickerViewDataSource,
                                 public platform::PickerViewTitleForRow,
                                 public MyActionSheetDelegate,
                                 public KeyBoardCalcContentOffset,
                                 public KeyBoardDidClickDoneButton,
                                 public HttpServiceJsonDelegate,
                                 public HttpServiceErrorDelegate {
    QY_CLASS(UpdateTeamViewController, BaseViewController)
public:
    UpdateTeamViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The team asked for and the student's team; asks for the old team's coaches.
    void loadWithNew(const platform::Value& newTeam, const platform::Value& oldTeam);

    void changeResean(const std::shared_ptr<platform::View>& sender);
    void changeTeacher(const std::shared_ptr<platform::View>& sender);
    // Sends the switch. A tap while one is out does nothing.
    void commit(const std::shared_ptr<platform::View>& sender);
    // Shows the coach choice and the text box for the reasons about a coach (index 1 and 2).
    void setReseanIndex(int index);
    void setSelectedTeacher(platform::Value coach);

    const platform::Value& newTeamName() const { return m_newTeamName; }
    const platform::Value& oldTeamName() const { return m_oldTeamName; }
    int reseanIndex() const { return m_reseanIndex; }
    const std::string& cResean() const { return m_cResean; }
    const platform::Value& teamTeachers() const { return m_teamTeachers; }
    const platform::Value& selectedTeacher() const { return m_selectedTeacher; }
    const std::shared_ptr<MyActionSheet>& sheet() const { return m_sheet; }
    const std::shared_ptr<MyActionSheet>& sheet1() const { return m_sheet1; }
    const std::shared_ptr<platform::View>& containView() const { return m_containView; }
    const std::shared_ptr<platform::Button>& commitButton() const { return m_commitButton; }
    const std::shared_ptr<platform::Button>& jlButton() const { return m_jlButton; }
    const std::shared_ptr<platform::TextView>& reseanInput() const { return m_reseanInput; }

    int numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>& picker) override;
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>& picker, int component) override;
    std::string pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>& picker, int row, int component) override;
    void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) override;
    // The reason or the coach chosen now.
    int currentRowOfSheet(MyActionSheet& sheet) override;
    void calcContentOffset(int offset) override;
    void didClickDoneButton() override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    // The switch reply says the student is in the new team.
    static bool switched(const platform::Value& json);
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    void scrollTo(double y);
    void showTeams();

    platform::Value m_newTeamName, m_oldTeamName;
    std::vector<std::string> m_reseans;
    int m_reseanIndex = 0;
    std::string m_cResean;
    platform::Value m_teamTeachers;
    platform::Value m_selectedTeacher;
    std::shared_ptr<JxWebServiceAsk> m_teachers, m_update;
    std::shared_ptr<MyActionSheet> m_sheet, m_sheet1;
    std::shared_ptr<platform::Label> m_oldLabel, m_newLabel, m_jlLabel;
    std::shared_ptr<platform::Button> m_reseanButton, m_jlButton, m_commitButton;
    std::shared_ptr<platform::TextView> m_reseanInput;
    std::shared_ptr<platform::View> m_containView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    // A switch is out.
};

}  // namespace qy
