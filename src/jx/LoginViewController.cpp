#include "jx/LoginViewController.h"

#include "account/LoginState.h"
#include "jx/JXLogin.h"
#include "jx/JxSchools.h"
#include "jx/StoreListHelper.h"
#include "net/DataCacheManager.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TapGestureRecognizer.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

constexpr const char* kYes = "YES";
constexpr const char* kNo = "NO";
constexpr const char* kChoiceNotSaved = "设置未能保存，请检查手机存储空间";
constexpr const char* kLoginNotKept = "登录信息未能保存，请检查手机存储空间";

// A text that is there and not empty.
bool hasText(const Value& v) { return !textOf(v).empty(); }

}  // namespace

QY_BINDINGS(LoginViewController) {
    return Table()
        .outlet("autoLoginSwitch", &Self::m_autoLoginSwitch)
        .outlet("scrollView", &Self::m_scrollView)
        .outlet("tableView", &Self::m_tableView)
        .action("login:", &Self::login)
        .action("autoLogin:", &Self::autoLogin);
}

void LoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);

    m_xqCell = std::dynamic_pointer_cast<JXLoginXQCell>(InterfaceFile::firstTopLevelObject("JXLoginXQCell").view);
    m_loginCell = std::dynamic_pointer_cast<JXLoginInputCell>(InterfaceFile::firstTopLevelObject("JXLoginInputCell").view);

    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    if (m_loginCell) {
        toolBar()->setDelegate(std::weak_ptr<KeyBoardWithToolBarDelegate>(self));
        toolBar()->setControlList({m_loginCell->user(), m_loginCell->password()});
    }
    if (m_xqCell) {
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(self));
        m_xqCell->addGestureRecognizer(tap);
    }
    setIsUp(false);

    m_userInfo = StoreListHelper::defaultStoreList();
    if (m_userInfo.isDict()) {
        const Value choice = m_userInfo[StoreListHelper::kAutoLoginKey];
        if (!m_userInfo.has(StoreListHelper::kAutoLoginKey)) {
            m_userInfo.set(StoreListHelper::kAutoLoginKey, kYes);
            StoreListHelper::keepDefaultPlist(m_userInfo);
        } else if (m_autoLoginSwitch && choice == Value(kYes)) {
            m_autoLoginSwitch->setOn(true);
        } else if (m_autoLoginSwitch && choice == Value(kNo)) {
            m_autoLoginSwitch->setOn(false);
        }
    } else {
        m_userInfo = Value::dictionary();
        m_userInfo.set(StoreListHelper::kAutoLoginKey, kYes);
        StoreListHelper::keepDefaultPlist(m_userInfo);
    }

    if (m_tableView) {
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }

    m_schoolKey = schoolListKey();
    requests().sendCached(m_schoolKey);

    std::weak_ptr<LoginViewController> weak = self;
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(weak, JXLogin::kSuccess, [weak](const Notification& note) {
        if (auto page = weak.lock()) page->loginSuccess(note);
    });
    center.addObserver(weak, JXLogin::kError, [weak](const Notification& note) {
        if (auto page = weak.lock()) page->loginError(note);
    });

    if (m_tableView) m_tableView->setBackgroundColor(Color::clear());
}

void LoginViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    Value store = StoreListHelper::defaultStoreList();
    if (!store.isDict()) store = m_userInfo;
    const Value user = store[StoreListHelper::kUserKey];
    const Value school = store[StoreListHelper::kSchoolKey];
    const std::string password = StoreListHelper::schoolPassword();
    if (hasText(user) && school.isDict() && !password.empty()) {
        setSelectedSchool(school);
        if (m_loginCell && m_loginCell->user()) m_loginCell->user()->setText(user.stringValue());
        if (m_loginCell && m_loginCell->password()) m_loginCell->password()->setText(password);
    }
    if (m_autoLoginSwitch && m_autoLoginSwitch->isOn()) login(nullptr);
}

std::string LoginViewController::fieldText(const std::shared_ptr<TextField>& field) const {
    return field ? field->text() : std::string();
}

void LoginViewController::login(const std::shared_ptr<View>&) {
    const std::string user = fieldText(m_loginCell ? m_loginCell->user() : nullptr);
    const std::string password = fieldText(m_loginCell ? m_loginCell->password() : nullptr);
    if (user.empty()) {
        ToastView::me()->show("请输入用户名", 2.0);
        return;
    }
    if (password.empty()) {
        ToastView::me()->show("请输入密码", 2.0);
        return;
    }
    const Value wsUrl = m_selectedSchool["wsUrl"];
    if (!m_selectedSchool.isDict() || !wsUrl.isText() || wsUrl.text().empty()) {
        ToastView::me()->show("无法获取您要登录的驾校信息", 2.0);
        return;
    }
    // What a successful login keeps for the next start is written whatever became of this page.
    // This page's login already out with these fields answers for this tap too; another page's
    // gives way to this one, the person's last.
    auto remember = [school = m_selectedSchool](const Value& sent, const LoginTurn& turn) {
        rememberLogin(sent, school, turn);
    };
    JXLogin::login(user, password, wsUrl.text(), std::weak_ptr<const void>(shared_from_this()), requests().busyHold(),
                   std::move(remember));
}

bool LoginViewController::asked() const {
    // Only the newest login is announced; it is this page's when this page asked for it.
    const auto asker = JXLogin::me()->asker();
    return asker && asker.get() == static_cast<const void*>(shared_from_this().get());
}

void LoginViewController::rememberLogin(const Value& sent, const Value& school, const LoginTurn& turn) {
    // The store as readers see it: the automatic-login choice in it is the switch's, which
    // writes each change there.
    Value store = StoreListHelper::defaultStoreList();
    store = store.isDict() ? store : Value::dictionary();
    // What the store and the password were: put back, in the very dictionary every reader
    // shares, when the disk does not take the new login, so that nothing shows a login the
    // next start would not find, and the password never disagrees with the store.
    const Value before = store.copy();
    const std::optional<std::string> passwordBefore =
        CredentialStore::read(StoreListHelper::kPasswordService, StoreListHelper::kPasswordAccount);
    const std::string password = sent["password"].stringValue();
    store.set(StoreListHelper::kUserKey, sent["user"].stringValue());
    store.set(StoreListHelper::kSchoolKey, school.isDict() ? school : Value::dictionary({{"wsUrl", sent["wsUrl"]}}));
    store.set(StoreListHelper::kAutoLoginKey, store[StoreListHelper::kAutoLoginKey] == Value(kNo) ? kNo : kYes);
    // told: a write the disk refused; not told: the login no longer stands (the person logged
    // out, or in anew, while its password was being stored).
    auto undo = [store, before, passwordBefore, changed = store.copy()](bool passwordStored, bool told = true) mutable {
        for (const char* key : {StoreListHelper::kUserKey, StoreListHelper::kSchoolKey, StoreListHelper::kAutoLoginKey}) {
            // a key changed again since (the switch) holds a newer choice
            if (store[key] != changed[key]) continue;
            if (before.has(key)) store.set(key, before[key]);
            else store.remove(key);
        }
        if (passwordStored)
            CredentialStore::save(StoreListHelper::kPasswordService, StoreListHelper::kPasswordAccount, passwordBefore,
                              [](bool restored) {
                                  // no room for the old one: it goes rather than outlive its store
                                  if (!restored)
                                      CredentialStore::save(StoreListHelper::kPasswordService,
                                                            StoreListHelper::kPasswordAccount, std::nullopt, [](bool) {});
                              });
        if (told) ToastView::me()->show(kLoginNotKept, 5.0);
    };
    auto writeStore = [store, undo, turn](bool passwordStored) mutable {
        // The store is written only for a login that still stands.
        if (!turn.stands()) {
            undo(passwordStored, false);
            return;
        }
        if (!passwordStored) {
            Log::debug("jx", "the school password could not be remembered");
            undo(false);
            return;
        }
        if (!StoreListHelper::writeToDefaultPlist(store, [undo](bool written) mutable {
                if (!written) undo(true);
            }))
            undo(true);
    };
    if (store.has(StoreListHelper::kLegacyPasswordKey)) {
        // An older clear copy would outlive the new password, and would be moved over it at the
        // next start: it goes only once the new one is known to be stored, so this rare login
        // waits for its write.
        platform::FileIO::DiskWaitAllowed wait;
        const bool stored = StoreListHelper::saveSchoolPassword(password);
        if (stored) store.remove(StoreListHelper::kLegacyPasswordKey);
        writeStore(stored);
    } else {
        StoreListHelper::saveSchoolPasswordLater(password, writeStore);
    }
}

void LoginViewController::loginSuccess(const Notification& note) {
    if (!asked()) return;
    // The login was remembered as its reply came in; the page reads the store it now shares.
    m_userInfo = StoreListHelper::defaultStoreList();
    // The section opens for the student this page shows, not one typed over since.
    const Value& sent = note.userInfo;
    if (sent["user"].stringValue() != fieldText(m_loginCell ? m_loginCell->user() : nullptr) ||
        sent["wsUrl"] != m_selectedSchool["wsUrl"])
        return;
    auto main = ClassRegistry::shared().createViewController("JxMainViewController");
    if (auto nav = navigationController(); nav && main) nav->pushViewController(main, true);
}

void LoginViewController::loginError(const Notification& note) {
    if (!asked()) return;
    const Value& message = note.object;
    alertShow(message.isText() ? message : Value(""));
}

void LoginViewController::autoLogin(const std::shared_ptr<View>& sender) {
    auto sw = std::dynamic_pointer_cast<Switch>(sender);
    if (!sw) sw = m_autoLoginSwitch;
    if (!sw) return;
    if (!m_userInfo.isDict()) m_userInfo = Value::dictionary();
    const Value before = m_userInfo[StoreListHelper::kAutoLoginKey];
    const Value chosen(sw->isOn() ? kYes : kNo);
    m_userInfo.set(StoreListHelper::kAutoLoginKey, chosen);
    // The dictionary is the one readers share (jxStoreList): a choice the file could not take
    // goes back to what the file holds, here and on the switch, and the person is told.
    auto undo = [weak = std::weak_ptr<LoginViewController>(std::static_pointer_cast<LoginViewController>(shared_from_this())),
                 info = m_userInfo, before, chosen]() mutable {
        if (info[StoreListHelper::kAutoLoginKey] == chosen) {
            if (before.isNull()) info.remove(StoreListHelper::kAutoLoginKey);
            else info.set(StoreListHelper::kAutoLoginKey, before);
        }
        ToastView::me()->show(kChoiceNotSaved, 3.0);
        if (auto page = weak.lock(); page && page->m_autoLoginSwitch)
            page->m_autoLoginSwitch->setOn(info[StoreListHelper::kAutoLoginKey] != Value(kNo));
    };
    if (!StoreListHelper::writeToDefaultPlist(m_userInfo, [undo](bool written) mutable {
            if (!written) undo();
        }))
        undo();
}

void LoginViewController::setSelectedSchool(const Value& school) {
    m_selectedSchool = school;
    if (m_xqCell && m_xqCell->schoolLabel()) m_xqCell->schoolLabel()->setText(school["schoolName"].stringValue());
}

void LoginViewController::setIsUp(bool up) {
    m_isUp = up;
    if (m_xqCell) m_xqCell->animiate(up);
    if (!up) return;
    if (!m_sheet) {
        m_sheet = MyActionSheet::create();
        auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
        m_sheet->setDelegate(std::weak_ptr<PickerViewDelegate>(self));
        m_sheet->setDataSource(std::weak_ptr<PickerViewDataSource>(self));
        m_sheet->setCurretnController(weak_from_this());
    }
    m_sheet->showInView(view());
}

void LoginViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "jx", "getSchools")) return;
    auto envelope = ServiceResponse::initWithJson(json);
    if (!envelope) return;
    const Value list = envelope->result()["array"];
    m_schools = list.isArray() ? list : Value::array();
    if (m_selectedSchool.isNull() && m_schools.count() > 0) setSelectedSchool(m_schools[size_t(0)]);
    if (m_schools.count() == 0) {
        ToastView::me()->show("查找不到驾校信息，请稍候再试!", 2.0);
        // So that the next visit asks the server again.
        DataCacheManager::getInstance().idleParam(m_schoolKey);
    }
}

void LoginViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("jx", "school list failed: " + error.description());
}

int LoginViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) { return 2; }

std::shared_ptr<TableViewCell> LoginViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                       const IndexPath& indexPath) {
    std::shared_ptr<TableViewCell> cell;
    if (indexPath.row == 0) cell = m_xqCell;
    else cell = m_loginCell;
    // A missing interface file still gives the table a row.
    return cell ? cell : std::make_shared<TableViewCell>();
}

double LoginViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    if (indexPath.row == 0) return kSchoolRowHeight;
    return m_loginCell ? m_loginCell->frame().height() : kSchoolRowHeight;
}

int LoginViewController::numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) { return 1; }

int LoginViewController::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int) {
    return int(m_schools.count());
}

std::string LoginViewController::pickerViewTitleForRow(const std::shared_ptr<PickerView>&, int row, int) {
    return m_schools[row]["schoolName"].stringValue();
}

void LoginViewController::didCancelSheet(MyActionSheet&) { setIsUp(false); }

int LoginViewController::currentRowOfSheet(MyActionSheet&) {
    // the stored school may be an older copy of its list entry: the name decides then
    int byName = -1;
    for (size_t i = 0; i < m_schools.count(); ++i) {
        if (m_schools[i] == m_selectedSchool) return int(i);
        if (byName < 0 && m_schools[i]["schoolName"] == m_selectedSchool["schoolName"]) byName = int(i);
    }
    return byName;
}

void LoginViewController::didSelectedView(const std::shared_ptr<View>&, int index, MyActionSheet&) {
    if (index < 0 || index >= int(m_schools.count())) return;
    setSelectedSchool(m_schools[index]);
    setIsUp(false);
}

bool LoginViewController::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) {
    auto label = m_xqCell ? m_xqCell->schoolLabel() : nullptr;
    if (label && g && label->bounds().contains(g->locationInView(label))) setIsUp(!m_isUp);
    return false;
}

void LoginViewController::scrollTo(double y) {
    if (!m_scrollView) return;
    auto scroll = m_scrollView;
    View::animate(0.2, 0, AnimationCurve::Linear, {}, [scroll, y] { scroll->setContentOffset(Point{0, y}); });
}

void LoginViewController::calcContentOffset(int offset) { scrollTo(offset + 15); }

void LoginViewController::didClickDoneButton() { scrollTo(0); }

QY_REGISTER_VIEW_CONTROLLER(LoginViewController)

}  // namespace qy
