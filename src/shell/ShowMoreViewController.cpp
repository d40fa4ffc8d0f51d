/*
 * Builds a page with a logo, the installed version and a table of seven rows, and acts on the row
 * tapped. Loading the page and tapping the version row both send the same version check. Its reply
 * comes back through requestJsonFinished, which updates m_versionNotice, redraws that row and
 * offers the install page when the versions differ. The cache row is handled on the spot, and the
 * remaining rows push a web page.
 */
#include "shell/ShowMoreViewController.h"

#include "net/DataCacheManager.h"
#include "net/ReplyRoute.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "shell/Lang.h"
#include "shell/WebController.h"
#include "ui/BackViewHelper.h"
#include "ui/BaseTabViewController.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

const char* const kReuseIdentifier = "reuseIdentifier";
constexpr int kVersionRow = 0;
constexpr int kClearCacheRow = 4;

struct RowInfo {
    const char* text;
    const char* path;   // under the operator's site; none for the version and cache rows
    const char* title;  // of the web page
};

// Indexed by table row, so the order must agree with kVersionRow and kClearCacheRow. Those two
// entries have null paths and must not reach openWeb, which makes a std::string of the path. The
// text of row 0 is not shown as it stands: rowText builds that line itself.
const RowInfo kRows[ShowMoreViewController::kRowCount] = {
    {"版本更新   (%@)", nullptr, nullptr},
    {"关于我们", "/Mobile/MoreContent/Aboutus.aspx", "关于我们"},
    {"功能介绍", "/Mobile/MoreContent/Function.aspx", "功能介绍"},
    {"帮助信息", "/Mobile/MoreContent/Help.aspx", "帮助信息"},
    {"清除缓存", nullptr, nullptr},
    {"推荐给好友", "/share.html", "分享"},
    {"投诉建议", "/Mobile/Suggestion.aspx", "投诉建议"},
};

}  // namespace

void ShowMoreViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto page = view();
    const double screenWidth = Screen::main().bounds().width();
    const Rect bounds = page->bounds();

    auto background = make<ImageView>(Rect(0, 0, bounds.width(), bounds.height()));
    background->setImage(Image::named("bg.jpg"));
    background->setUserInteractionEnabled(true);
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    page->addSubview(background);

    // Centred by hand: on a screen 320 wide the left edge is (320 - 80) / 2 = 120.
    auto logo = make<ImageView>(Rect((screenWidth - 80) / 2, 10, 80, 80));
    logo->setImage(Image::named("more_logo.png"));
    logo->setAutoresizingMask(FlexibleBottomMargin);
    page->addSubview(logo);

    auto current = make<Label>(Rect((screenWidth - 120) / 2, 95, 120, 25));
    current->setBackgroundColor(Color::clear());
    current->setTextColor(Color::black());
    current->setText("当前版本 " + Lang::appVersion());
    current->setAutoresizingMask(FlexibleBottomMargin);
    page->addSubview(current);

    m_tableView = std::make_shared<TableView>(Rect(0, 110, bounds.width(), 330), TableViewStyle::Grouped);
    // Only system 7 drew grouped tables edge to edge; the page insets and rounds them there.
    const std::string& system = DeviceProfile::current().systemVersion;
    // With a width of 320 the table then runs from 8 to 312. The corner radius needs
    // masksToBounds, or the rows would still be drawn square over the corners.
    if (!system.empty() && system[0] == '7') {
        m_tableView->setFrame(Rect(8, 110, bounds.width() - 16, 330));
        m_tableView->layer().cornerRadius = 8;
        m_tableView->layer().masksToBounds = true;
    }
    // The table starts at 110 while the version label reaches down to 120, so a clear background
    // keeps the label's lower part visible.
    m_tableView->setBackgroundColor(Color::clear());
    m_tableView->setRowHeight(kRowHeight);
    // shared_from_this works only once a shared_ptr owns the controller, so this wiring can't move
    // into a constructor.
    m_tableView->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
    m_tableView->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
    m_tableView->setScrollEnabled(true);
    m_tableView->setAutoresizingMask(FlexibleBottomMargin);
    page->addSubview(m_tableView);

    setTitle("更多信息");
    // Set before the check is sent, so the version row has a text until a reply replaces it, and
    // keeps it if the check fails.
    m_versionNotice = "已经是最新版本";
    Lang::checkUpdate(requests());
    // The button belongs to this controller's own navigation item, so a strong pointer in its
    // callback would keep the controller alive in a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<ShowMoreViewController>(weak.lock())) self->backPage();
    }));
}

std::string ShowMoreViewController::rowText(int row) const {
    if (row < 0 || row >= kRowCount) return {};
    // Made afresh from the current notice, for instance "版本更新   (发现新版本)", so a reload of the row
    // is enough to show a change.
    if (row == kVersionRow) return "版本更新   (" + m_versionNotice + ")";
    return kRows[row].text;
}

int ShowMoreViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) { return kRowCount; }

std::shared_ptr<TableViewCell> ShowMoreViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                          const IndexPath& indexPath) {
    auto cell = table->dequeueReusableCell(kReuseIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kReuseIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // A reused cell may come from another row, so text and accessory are set on each call,
    // including None for the version row.
    cell->textLabel()->setText(rowText(indexPath.row));
    cell->setAccessoryType(indexPath.row == kVersionRow ? TableViewCellAccessoryType::None
                                                         : TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void ShowMoreViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    table->deselectRow(indexPath, false);
    const int row = indexPath.row;
    // Guards the kRows lookup below, which has no bounds check of its own.
    if (row < 0 || row >= kRowCount) return;
    if (row == kVersionRow) {
        Lang::checkUpdate(requests());
    } else if (row == kClearCacheRow) {
        DataCacheManager::getInstance().idleAll();
        ToastView::me()->show("清除成功！", 3.0);
    } else {
        openWeb(kRows[row].path, kRows[row].title);
    }
}

// The path begins with "/" and is appended straight to the site's address. The address and title
// are set before the push, so the page has them by the time its view is shown. If the registry
// yields no WebController, the tap does nothing.
void ShowMoreViewController::openWeb(const std::string& path, const std::string& title) {
    auto page = std::dynamic_pointer_cast<WebController>(
        ClassRegistry::shared().createViewController("WebController"));
    if (!page) return;
    page->setURL(Settings::shared().operatorSiteUrl() + path);
    page->setWebtitle(title);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void ShowMoreViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // Replies to other requests are ignored here.
    if (!isReplyToPage(address, "check_update.jsp")) return;
    const auto version = scalarText(json["version"]);
    Log::debug("more", "版本是" + Lang::appVersion());
    // A reply that names no version is as good as no reply.
    if (!version) {
        // Takes the same way out as a failed request: a toast appears and the row keeps its
        // earlier notice.
        requestError(ServiceError{ServiceError::Kind::NotJson, -1, "no version in the reply"}, address);
        return;
    }
    // The versions are compared as text, not by order, so "1.2" and "1.2.0" count as different.
    if (Lang::appVersion() == *version) {
        showVersionNotice("已经是最新版本");
        return;
    }
    showVersionNotice("发现新版本");
    auto alert = std::make_shared<AlertView>("发现新版本", textOf(json["versionText"]),
                                             std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), "取消",
                                             std::vector<std::string>{"去更新"});
    alert->show();
}

// The notice is stored first because reloading the row reads it back through rowText. Without a
// table, before the view has loaded, it is just kept for later.
void ShowMoreViewController::showVersionNotice(std::string notice) {
    m_versionNotice = std::move(notice);
    if (m_tableView) m_tableView->reloadRows({IndexPath{0, kVersionRow}});
}

void ShowMoreViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("more", error.description());
    ToastView::me()->show("获取版本信息失败！", 3.0);
}

void ShowMoreViewController::alertViewClickedButtonAtIndex(AlertView&, int index) {
    // Index 0 is the cancel button, so 1 is "去更新", the only other button of the alert.
    if (index == 1) Application::shared().openURL(Settings::shared().operatorSiteUrl() + "/iosinstall/install.html");
}

// The page takes over the title of the chosen tab. Tabs derived from BaseTabViewController are
// also told of the selection and handed the tab bar controller; for others only the title changes.
void ShowMoreViewController::tabBarControllerDidSelect(TabBarController& tbc, const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    setTitle(vc->title());
    if (auto page = std::dynamic_pointer_cast<BaseTabViewController>(vc))
        page->onSelected(std::dynamic_pointer_cast<TabBarController>(tbc.shared_from_this()));
}

// Empty because the views are built in viewDidLoad and need no outlets or named actions.
QY_BINDINGS(ShowMoreViewController) { return Table(); }

QY_REGISTER_VIEW_CONTROLLER(ShowMoreViewController)

}  // namespace qy
