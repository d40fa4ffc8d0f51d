#pragma once
// The school login page of the driving-school section: the school chosen from the
// operator's list, the user name and password that school gave, and an automatic-login
// switch. The last successful login is remembered (jx/StoreListHelper.h); with the switch on
// the page logs in by itself whenever it comes into view, and a successful login opens the
// section's tab bar above it.

#include <memory>
#include <string>

#include "account/LoginState.h"
#include "jx/JXLoginCells.h"
#include "net/DataAskKey.h"
#include "platform/core/NotificationCenter.h"
#include "platform/view/Bindings.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/PickerView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Switch.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"
#include "ui/MyActionSheet.h"

namespace qy {

class LoginViewController : public BaseViewController,
                            public HttpServiceJsonDelegate,
                            public HttpServiceErrorDelegate,
                            public platform::TableViewDataSource,
                            public platform::TableViewHeightForRow,
                            public platform::PickerViewDataSource,
                            public platform::PickerViewTitleForRow,
                            public MyActionSheetDelegate,
                            public platform::GestureRecognizerShouldBegin,
                            public KeyBoardCalcContentOffset,
                            public KeyBoardDidClickDoneButton {
    QY_CLASS(LoginViewController, BaseViewController)
public:
    static constexpr const char* kTitle = "晴屿e驾";
    static constexpr double kSchoolRowHeight = 44;


    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The page keeps its views where its interface file puts them.

    // The login button, and every appearance with the switch on.
    void login(const std::shared_ptr<platform::View>& sender);
    // The switch changed: the choice is stored at once.
    void autoLogin(const std::shared_ptr<platform::View>& sender);

    void loginSuccess(const platform::Notification& note);
    void loginError(const platform::Notification& note);

    void setSelectedSchool(const platform::Value& school);
    const platform::Value& selectedSchool() const { return m_selectedSchool; }
    void setIsUp(bool up);
    bool isUp() const { return m_isUp; }

    const std::shared_ptr<JXLoginXQCell>& xqCell() const { return m_xqCell; }
    const std::shared_ptr<JXLoginInputCell>& loginCell() const { return m_loginCell; }
    const std::shared_ptr<platform::Switch>& autoLoginSwitch() const { return m_autoLoginSwitch; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const platform::Value& userInfo() const { return m_userInfo; }
    const platform::Value& schools() const { return m_schools; }
    const std::shared_ptr<DataAskKey>& schoolKey() const { return m_schoolKey; }
    const std::shared_ptr<MyActionSheet>& sheet() const { return m_sheet; }

    // The school list reply; other replies are not this page's.
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    int numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>& picker) override;
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>& picker, int component) override;
    std::string pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>& picker, int row, int component) override;
    void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) override;
    // The sheet closed without a choice: the arrow comes to rest, the choice stays.
    void didCancelSheet(MyActionSheet& sheet) override;
    // The school chosen now.
    int currentRowOfSheet(MyActionSheet& sheet) override;

    // Opens or closes the picker when the touch lies on the school name; never begins.
    bool gestureRecognizerShouldBegin(const std::shared_ptr<platform::GestureRecognizer>& g) override;

    void calcContentOffset(int offset) override;
    void didClickDoneButton() override;

private:
    std::string fieldText(const std::shared_ptr<platform::TextField>& field) const;
    // The notification is of the login this page asked for.
    bool asked() const;
    // Keeps a successful login's student, school and password for the next start (the page
    // need not be there), while the login's turn stands.
    static void rememberLogin(const platform::Value& sent, const platform::Value& school, const LoginTurn& turn);
    void scrollTo(double y);

    std::shared_ptr<JXLoginXQCell> m_xqCell;
    std::shared_ptr<JXLoginInputCell> m_loginCell;
    std::shared_ptr<platform::Switch> m_autoLoginSwitch;
    platform::Value m_userInfo;
    platform::Value m_schools = platform::Value::array();
    platform::Value m_selectedSchool;
    std::shared_ptr<DataAskKey> m_schoolKey;
    std::shared_ptr<MyActionSheet> m_sheet;
    bool m_isUp = false;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TableView> m_tableView;
};

}  // namespace qy
