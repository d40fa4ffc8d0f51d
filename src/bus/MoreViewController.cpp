/*
 * Shows a fixed menu of two rows, each opening a web page of the operator's site. The cells are
 * built once in viewDidLoad() and handed out by row number, while a separate table in
 * tableViewDidSelectRow() holds the paths and titles. The row count, the two cells and that table
 * have to stay in step.
 */
#include "bus/MoreViewController.h"

#include "bus/BusTabBar.h"
#include "platform/core/Settings.h"
#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "shell/WebController.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;

namespace {

// Returns null if the interface file yields no cell of this class; a missing image view or label
// is merely skipped.
std::shared_ptr<MoreClearCacheCell> moreCell(const std::string& image, const std::string& text) {
    auto cell = std::dynamic_pointer_cast<MoreClearCacheCell>(InterfaceFile::firstTopLevelObject("MoreClearCacheCell").view);
    if (!cell) return nullptr;
    if (cell->leftImageView()) cell->leftImageView()->setImage(Image::named(image));
    if (cell->cacheLabel()) cell->cacheLabel()->setText(text);
    return cell;
}

}  // namespace

// The tab item is set here and not in viewDidLoad(), because the tab bar shows it before this
// page's view is first loaded.
MoreViewController::MoreViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("more1.png", "more_act.png", "更多", 2));
}

void MoreViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("更多");
    auto self = std::static_pointer_cast<MoreViewController>(shared_from_this());
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    m_busRule = moreCell("about.png", "乘坐规则");
    m_busPj = moreCell("pre.png", "公交评价");
}

void MoreViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    bus::setTabBarBackShown(tabBar, false);
}

void MoreViewController::viewDidDisappear(bool animated) {
    BaseTabViewController::viewDidDisappear(animated);
    bus::removeTabBarRightItem(tabBarController());
}

// Has to equal the number of entries in the rows table below and of the cells kept as members.
int MoreViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) { return 2; }

// Nothing is dequeued, since each row has its own lasting cell. A cell that failed to load is
// replaced by a blank one, and its row can still be tapped.
std::shared_ptr<TableViewCell> MoreViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                       const IndexPath& indexPath) {
    if (indexPath.row == 0 && m_busRule) return m_busRule;
    if (indexPath.row == 1 && m_busPj) return m_busPj;
    return std::make_shared<TableViewCell>();
}

void MoreViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    struct Row {
        const char* path;
        const char* title;
    };
    // Indexed by row, in the same order as the cells: 0 the rules, 1 the evaluation. The titles
    // repeat the cell texts, so a changed wording has to be changed in viewDidLoad() too.
    static const Row rows[] = {{"/Mobile/MobileBusSearch/Busrules.aspx", "乘坐规则"},
                               {"/Mobile/MobileBusSearch/BusEvaluation.aspx", "公交评价"}};
    // Checked before the row is used as an index into the plain array.
    if (indexPath.row < 0 || indexPath.row >= 2) return;
    auto page = std::dynamic_pointer_cast<WebController>(
        ClassRegistry::shared().createViewController("WebController"));
    if (!page) return;
    // Address and title are set before the push, so the page has both when it appears. Each path
    // brings its own leading slash.
    page->setURL(Settings::shared().operatorSiteUrl() + rows[indexPath.row].path);
    page->setWebtitle(rows[indexPath.row].title);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

QY_BINDINGS(MoreViewController) { return Table().outlet("tableView", &Self::m_tableView); }

QY_REGISTER_VIEW_CONTROLLER(MoreViewController)

}  // namespace qy
