/*
 * Declares a page that is its own table data source, table delegate and receiver of service
 * replies. The line record as passed in, the record from the service and the list of one direction
 * are kept apart: the first goes on to the next page, the second survives a change of direction,
 * the third is derived from it. The outlets are filled from the interface file and may be null, so
 * the code tests them before use.
 */
#pragma once
// The older line page: the stations of one direction of a line in a table, with the
// terminals, the first and last times and the interval; a tapped station opens the
// real-time line page there. Its entry is loadRunPath() with a line record.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

// Has to be owned by a shared_ptr, because viewDidLoad() and reloadData() call shared_from_this().
class GpsViewController : public BaseViewController,
                          public HttpServiceJsonDelegate,
                          public HttpServiceErrorDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewDidSelectRow {
    QY_CLASS(GpsViewController, BaseViewController)
public:
    // Used both to dequeue and to create cells; with two different strings no cell would ever be
    // reused.
    static constexpr const char* kCellIdentifier = "UITableViewCellOfGPSController";
    // Length of a clock time such as 06:30; what follows it is cut off.
    static constexpr size_t kTimeCharacters = 5;


    void loadRunPath(const platform::Value& runPath);
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void changeFlag(const std::shared_ptr<platform::View>& sender);
    using BaseViewController::back;
    // This declaration alone would hide the back() of the base, hence the using line above it.
    void back(const std::shared_ptr<platform::View>& sender);
    // To be called after each change of m_flag or m_runPathInfo; it also restarts the terminal
    // animation.
    void reloadData();

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table,
                               const platform::IndexPath& indexPath) override;

    const platform::Value& runPath() const { return m_runPath; }
    const platform::Value& runPathInfo() const { return m_runPathInfo; }
    const platform::Value& runPathOfFlag() const { return m_runPathOfFlag; }
    // True selects "shangxing" in the line record, false "xiaxing".
    bool flag() const { return m_flag; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::Label>& shoumoban() const { return m_shoumoban; }
    const std::shared_ptr<platform::Label>& jiange() const { return m_jiange; }
    const std::shared_ptr<platform::Label>& startLable() const { return m_startLable; }
    const std::shared_ptr<platform::Label>& endLable() const { return m_endLable; }
    const std::shared_ptr<platform::Button>& changeRound() const { return m_changeRound; }

private:
    platform::Value m_runPath;
    bool m_flag = true;
    // Not a dictionary until the first line reply, which is how reloadData() knows there is
    // nothing to draw.
    platform::Value m_runPathInfo;
    // An array after each completed reloadData(), empty if the direction is missing from the
    // record.
    platform::Value m_runPathOfFlag;
    // Animation targets are computed from these two and not from the current frames, so
    // overlapping redraws cannot push the labels higher and higher.
    platform::Rect m_startHome;
    platform::Rect m_endHome;

    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::Label> m_startLable;
    std::shared_ptr<platform::Label> m_endLable;
    std::shared_ptr<platform::Label> m_shoumoban;
    std::shared_ptr<platform::Label> m_jiange;
    std::shared_ptr<platform::Button> m_changeRound;
    std::shared_ptr<platform::ImageView> m_roundImg;
    std::shared_ptr<platform::View> m_containerView;
};

}  // namespace qy
