#include "shell/AboutViewController.h"

#include "platform/core/Bundle.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"

namespace qy {

using namespace platform;

void AboutViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<AboutViewController>(weak.lock())) self->back(nullptr);
    }));

    // The cells own their outlets and actions, so they load without an owner.
    m_rightCell = std::dynamic_pointer_cast<RightCell>(InterfaceFile::firstTopLevelObject("RightCell").view);
    m_versionCell = std::dynamic_pointer_cast<VersionCell>(InterfaceFile::firstTopLevelObject("VersionCell").view);
    if (m_versionCell && m_versionCell->version())
        m_versionCell->version()->setText(Bundle::main().infoDictionary()["CFBundleVersion"].stringValue());

    if (m_tableView) {
        m_tableView->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
        m_tableView->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
    }
}

void AboutViewController::back(const std::shared_ptr<View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void AboutViewController::setIsAppend(bool on) {
    m_isAppend = on;
    // The opener sets it right after the push, when the table may have measured already.
    if (m_tableView) m_tableView->reloadData();
}

int AboutViewController::numberOfSectionsInTableView(const std::shared_ptr<TableView>&) { return 2; }

int AboutViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) { return 1; }

std::shared_ptr<TableViewCell> AboutViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                       const IndexPath& indexPath) {
    std::shared_ptr<TableViewCell> cell;
    if (indexPath.section == 0) cell = m_rightCell;
    else cell = m_versionCell;
    // A missing interface file leaves an empty row rather than no cell at all.
    return cell ? cell : std::make_shared<TableViewCell>();
}

double AboutViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    if (indexPath.section == 1) return kVersionHeight;
    if (m_isAppend) return kTallContactHeight;
    if (m_rightCell) m_rightCell->hiddenOther();
    return kShortContactHeight;
}

QY_BINDINGS(AboutViewController) {
    return Table()
        .outlet("tableView", &Self::m_tableView)
        .outlet("bgImage", &Self::m_bgImage)
        // The background picture is both this page's bgImage and the base's imageView.
        .outlet("imageView", [](Self& self, const std::shared_ptr<View>& view) {
            self.m_bgImage = std::dynamic_pointer_cast<ImageView>(view);
            self.BaseViewController::bindOutlet("imageView", view);
        });
}

QY_REGISTER_VIEW_CONTROLLER(AboutViewController)

}  // namespace qy
