/*
 * Runs the more tab: a table of five or six entries leading to other pages, and the exit button
 * that ends the school login. The row count depends on the training stage and is kept in m_nums,
 * which the row texts, images, taps and button position all rely on. entryOf() turns a visible row
 * into an index in kEntries, so both list lengths share one table. Loading also asks whether the
 * team may be changed, and a positive reply alters the team row's text. Exit logs out, stores that
 * automatic login is off and returns to the root page.
 */
#include "jx/JxMoreViewController.h"

#include "account/LoginState.h"
#include "jx/CommonParam.h"
#include "jx/StoreListHelper.h"
#include "jx/TrainingStage.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/draw/Image.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "shell/AboutViewController.h"
#include "ui/QyLang.h"
#include "ui/ToastView.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;

namespace {

struct Entry {
    const char* text;  // none: the team row, whose text the page keeps
    const char* image;
    const char* page;
};

// The six rows; five-row lists start at the second.
const Entry kEntries[6] = {
    {"教练评价", "pre.png", "JxJlPjViewController"},
    {nullptr, "team.png", "ChooseTeamViewController"},
    {"考试查询", "exam.png", "JxExamListController"},
    {"缴费管理", "cost.png", "CostViewController"},
    {"班车记录", "bus_list.png", "JxBcViewController"},
    {"关于我们", "about.png", "AboutViewController"},
};
// These two are positions in kEntries and must be changed along with it when entries are moved or
// inserted.
constexpr int kShuttleEntry = 4;
constexpr int kAboutEntry = 5;

}  // namespace

QY_BINDINGS(JxMoreViewController) {
    return Table()
        .outlet("tableView", &Self::m_tableView)
        .outlet("exitButton", &Self::m_exitButton)
        .action("exit:", &Self::exit)
        .action("pushAboutUs:", &Self::pushAboutUs);
}

JxMoreViewController::JxMoreViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("more_normal.png", "more_pre.png", "更多", 3));
}

void JxMoreViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("更多");
    auto self = std::static_pointer_cast<JxMoreViewController>(shared_from_this());
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setRowHeight(kRowHeight);
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    // The loaded position is kept as the fixed base for placeExitButton().
    if (m_exitButton) m_exitBaseY = m_exitButton->frame().y();
    // Kept for exit(), which changes the automatic login key in it and writes it back.
    m_userInfo = StoreListHelper::defaultStoreList();

    m_checkCanUpdate = std::make_shared<JxWebServiceAsk>();
    m_checkCanUpdate->setAction("checkUpdateTeam");
    requests().sendCached(m_checkCanUpdate, CommonParam::forCurrentStudent().param());
}

void JxMoreViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    // Here the section is left by its exit button only.
    if (!tabBar) return;
    // The item belongs to the navigation item of the whole tab bar, so hiding its view affects
    // what is shown above every tab.
    if (auto back = tabBar->navigationItem()->leftBarButtonItem(); back && back->customView())
        back->customView()->setHidden(true);
}

void JxMoreViewController::viewWillDisappear(bool animated) {
    BaseTabViewController::viewWillDisappear(animated);
    // The right-hand item is shared through the tab bar as well, so it is cleared when this page
    // goes and does not stay above the next one.
    if (auto tabBar = tabBarController()) tabBar->navigationItem()->setRightBarButtonItem(nullptr);
}

void JxMoreViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "jx", "checkUpdateTeam")) return;
    auto envelope = ServiceResponse::initWithJson(json);
    // Only "Y" changes the row; an unreadable reply or another value leaves its text as it was.
    if (!envelope || envelope->result()["canStr"] != Value("Y")) return;
    m_chooseTeam = "团队选择";
    // The cells read m_chooseTeam when they are filled, so the new text needs a reload to appear.
    // The reload also counts the rows and places the button again.
    if (m_tableView) m_tableView->reloadData();
}

void JxMoreViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("jx", "team change check failed: " + error.description());
}

std::string JxMoreViewController::rowText(int row) const {
    // The check uses the last counted number of rows and comes before entryOf(), so a row outside
    // the list gives an empty text and never indexes the table.
    if (row < 0 || row >= m_nums) return {};
    const Entry& e = kEntries[entryOf(row)];
    return e.text ? e.text : m_chooseTeam;
}

std::string JxMoreViewController::rowImage(int row) const {
    if (row < 0 || row >= m_nums) return {};
    return kEntries[entryOf(row)].image;
}

void JxMoreViewController::placeExitButton() {
    if (!m_exitButton) return;
    // From the file's place each time, so counting the rows again never moves it further.
    Rect f = m_exitButton->frame();
    // A sixth row pushes the button down by one row height; with five it returns to the base.
    m_exitButton->setFrame(Rect(f.x(), m_exitBaseY + (m_nums == 6 ? kRowHeight : 0), f.width(), f.height()));
}

// More than a getter: it refreshes m_nums from the current stage and moves the exit button. The
// other row methods depend on m_nums, so the count has to be taken before they are used.
int JxMoreViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    m_nums = stageAllowsEvaluation(jxTrainingStage()) ? 6 : 5;
    placeExitButton();
    return m_nums;
}

std::shared_ptr<TableViewCell> JxMoreViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                        const IndexPath& indexPath) {
    auto cell = table->dequeueReusableCell(kReuseIdentifier);
    if (!cell) {
        // A new cell comes from the interface file, or is a plain one if that yields no table
        // cell. The identifier is set in both cases so that the cell can be found for reuse.
        cell = std::dynamic_pointer_cast<TableViewCell>(InterfaceFile::firstTopLevelObject("JxMoreCell").view);
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kReuseIdentifier);
        cell->setReuseIdentifier(kReuseIdentifier);
    }
    // Image and text are both set each time, since a reused cell still carries those of its former
    // row. Views are looked up by tag and skipped when the cell has none.
    if (auto image = std::dynamic_pointer_cast<ImageView>(cell->viewWithTag(kImageTag)))
        image->setImage(Image::named(rowImage(indexPath.row)));
    if (auto label = std::dynamic_pointer_cast<Label>(cell->viewWithTag(kTextTag))) label->setText(rowText(indexPath.row));
    return cell;
}

void JxMoreViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_nums) return;
    // The comparisons below use the entry and not the row, so they hold for both list lengths.
    const int entry = entryOf(indexPath.row);
    const std::string name = kEntries[entry].page;
    if (entry == kAboutEntry) {
        auto about = ClassRegistry::shared().createViewController(name);
        pushViewController(about);
        // Only the list's own row marks the about page this way; pushAboutUs() opens it without
        // the call.
        if (auto page = std::dynamic_pointer_cast<AboutViewController>(about)) page->setIsAppend(true);
        return;
    }
    // The shuttle page is loaded from its interface file, the remaining ones by class name from
    // the registry.
    auto page = entry == kShuttleEntry ? QyLang::loadNib(name) : ClassRegistry::shared().createViewController(name);
    if (!page) {
        Log::debug("jx", "no page " + name);
        return;
    }
    pushViewController(page);
}

void JxMoreViewController::pushAboutUs(const std::shared_ptr<View>&) {
    pushViewController(ClassRegistry::shared().createViewController("AboutViewController"));
}

void JxMoreViewController::exit(const std::shared_ptr<View>&) {
    // Through the login state, so that a school login still out when the person leaves
    // cannot log them back in when it is answered.
    logoutSchool();
    // Without a dictionary there is nothing to store, but the logout and the return to the root
    // page still happen.
    if (m_userInfo.isDict()) {
        m_userInfo.set(StoreListHelper::kAutoLoginKey, "NO");
        // The choice holds for this run either way; a store that could not keep it would log
        // in again at the next start, so the person hears of it (wherever they are by then),
        // and the newest store is handed over again, to be written once there is room.
        const auto told = [](bool written) {
            // The callback captures nothing, so it can run after this page is gone. jxStoreList()
            // is read at that moment, not when exit was tapped.
            if (written) return;
            ToastView::me()->show("未能保存退出登录，下次启动可能仍会自动登录", 5.0);
            StoreListHelper::keepDefaultPlist(jxStoreList());
        };
        // A write refused at once is treated like one that fails later, with the same message and
        // second handover.
        if (!StoreListHelper::writeToDefaultPlist(m_userInfo, told)) told(false);
    }
    auto tabBar = tabBarController();
    // As a tab, the page leaves through the navigation controller that holds the tab bar; its own
    // is used only when there is no tab bar.
    auto nav = tabBar ? tabBar->navigationController() : navigationController();
    if (nav) nav->popToRootViewController(true);
}

QY_REGISTER_VIEW_CONTROLLER(JxMoreViewController)

}  // namespace qy
