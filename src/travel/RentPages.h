/*
 * The pages that need data hold a RentWebServiceAsk, hear the outcome through requestJsonFinished
 * or requestError, and keep the reply as a Value from which their tables and views can be filled.
 * Control passes from the tab bar to a tab's onSelected, and from a chosen row to a page for that
 * one record. The album, details and text pages have constructors without arguments, so whoever
 * opens one hands over its record through setCxListInfo or setProInfo. Only the vehicle list ties
 * its replies to a selection, because the user can choose another type while an ask is still under
 * way.
 */
#pragma once
// The charter and rental section: a tab bar of "我的" and the vehicle types, the vehicles of
// a type, a vehicle's photo album and details, and the service items with their texts. All
// of it is asked through the reply cache, so a second visit is answered from memory.

#include <memory>
#include <string>
#include <vector>

#include "net/HttpServiceDelegate.h"
#include "net/RentWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/PageControl.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"
#include "ui/BaseTableViewController.h"
#include "ui/BaseViewController.h"

namespace qy {

class RentMainViewController : public BaseTableViewController, public platform::TabBarControllerDidSelect {
    QY_CLASS(RentMainViewController, BaseTableViewController)
public:
    RentMainViewController() : BaseTableViewController("RentMainViewController") {}
    void viewDidLoad() override;
    // The page arrives as a plain ViewController, while onSelected belongs to
    // BaseTabViewController, so it has to be cast before the tab can be told.
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override;
};

// The first tab: its content is its interface file.
class MyRentViewController : public BaseTabViewController {
    QY_CLASS(MyRentViewController, BaseTabViewController)
public:
    MyRentViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
};

// Two asks meet here: one for the types, kept in m_cxRecords, and one for the vehicles of the
// chosen type, kept in m_cxLists. Vehicle replies come in through vehiclesArrived and
// vehiclesFailed, which are told the type they were asked for; the two delegate methods are told
// only an address.
class BusTypeViewController : public BaseTabViewController,
                              public HttpServiceJsonDelegate,
                              public HttpServiceErrorDelegate,
                              public platform::TableViewDataSource,
                              public platform::TableViewHeightForRow,
                              public platform::TableViewDidSelectRow {
    QY_CLASS(BusTypeViewController, BaseTabViewController)
public:
    BusTypeViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    // The getters return references to the page's own members, so a caller that keeps one sees it
    // change with the next set call and must copy the Value to hold on to the old content.
    const platform::Value& cxRecords() const { return m_cxRecords; }
    void setCxRecords(const platform::Value& records);
    // Only the tapped view is passed, so the chosen type has to be worked out from the sender.
    void onSelectCx(const std::shared_ptr<platform::View>& sender);
    const platform::Value& selectedCx() const { return m_selectedCx; }
    // Choosing another type makes the replies still under way stale. Say type 3 is asked for and
    // type 5 is chosen before the answer comes: the reply then carries classid 3, which no longer
    // matches, and vehiclesArrived drops it instead of listing the wrong vehicles.
    void setSelectedCx(const platform::Value& type);
    const platform::Value& cxLists() const { return m_cxLists; }
    void setCxLists(const platform::Value& vehicles);
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    // The vehicles of a type; dropped unless that type is still the one chosen.
    void vehiclesArrived(const platform::Value& classid, const platform::Value& json);
    // Carries the classid as vehiclesArrived does, so that a failure can be matched with the type
    // it belongs to.
    void vehiclesFailed(const platform::Value& classid, const ServiceError& error);

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    // The same for each row, so the content height follows from the count alone: 10 vehicles take
    // 730 points. A cell laid out taller than this does not fit its row.
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override { return 73.0; }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

private:
    // Both views start null, so scrollView() and tableView() can return null on a page whose view
    // has not been loaded.
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RentWebServiceAsk> m_cxSortAsk;
    std::shared_ptr<RentWebServiceAsk> m_cxListAsk;
    // Holding it here keeps the receiver alive while its ask is under way. Storing the next one
    // gives up this page's share in the former, but a reply to that one may still arrive, hence
    // the classid check.
    std::shared_ptr<HttpServiceDelegate> m_listReceiver;  // the receiver of the newest vehicle ask
    // The records start as default Values, and a table can ask for its rows before any reply has
    // come, so the row methods must cope with that state.
    platform::Value m_cxRecords;
    platform::Value m_cxLists;
    platform::Value m_selectedCx;
};

// Works from the vehicle in m_cxListInfo, with the pictures in m_imageUrls and the reply about the
// vehicle in m_cxInfo. The scroll view and the page control stand for the same position in the
// album and have to be kept in step.
class PhotosViewController : public BaseViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public platform::ScrollViewDidEndDecelerating {
    QY_CLASS(PhotosViewController, BaseViewController)
public:
    PhotosViewController() : BaseViewController("PhotosViewController") {}
    void viewDidLoad() override;

    const platform::Value& cxListInfo() const { return m_cxListInfo; }
    // The constructor takes no vehicle, so this must be called before the view loads if
    // viewDidLoad is to find one.
    void setCxListInfo(const platform::Value& vehicle);
    const platform::Value& imageUrls() const { return m_imageUrls; }
    void setImageUrls(const platform::Value& pictures);
    using BaseViewController::back;
    // An overload, not an override. Declaring it would hide the base class's back() without
    // arguments, which the using-declaration above brings back into view; without that line,
    // calling back() on this type would not compile.
    void back(const std::shared_ptr<platform::View>& sender);
    // Opens the vehicle's details (the album's "详情" button).
    void showDetails();
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::PageControl>& pageControl() const { return m_pageControl; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    // Runs when the scrolling has come to rest, so the offset read here is a settled one and not a
    // point halfway between two pictures.
    void scrollViewDidEndDecelerating(const std::shared_ptr<platform::ScrollView>& sv) override;

private:
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::PageControl> m_pageControl;
    std::shared_ptr<RentWebServiceAsk> m_cxInfoAsk;
    platform::Value m_imageUrls;
    platform::Value m_cxListInfo;
    platform::Value m_cxInfo;
};

// Shows one vehicle as a fixed set of rows, the values coming from m_cxInfo through valueForRow.
// It has its own ask, separate from the album's.
class BusTypePsViewController : public BaseViewController,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate,
                                public platform::TableViewDataSource {
    QY_CLASS(BusTypePsViewController, BaseViewController)
public:
    BusTypePsViewController() : BaseViewController("BusTypePsViewController") {}
    void viewDidLoad() override;

    const platform::Value& cxListInfo() const { return m_cxListInfo; }
    void setCxListInfo(const platform::Value& vehicle);
    void seePhotos(const std::shared_ptr<platform::View>& sender);
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    // The value shown in row r (empty when the reply had none).
    std::string valueForRow(int row) const;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    // A constant, not a count taken from the reply, so all four rows exist before the details
    // arrive. A changed number has to be matched in valueForRow and in m_titleArray.
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, int) override { return 4; }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::TableView> m_tableView;
    platform::Value m_cxListInfo;
    // Titles are found by row index, so the list needs an entry for each of the rows 0 to 3, in
    // the same order as the values.
    std::vector<std::string> m_titleArray;
    std::shared_ptr<RentWebServiceAsk> m_cxInfoAsk;
    platform::Value m_cxInfo;
};

// Keeps one list, m_zcEntities, filled by one ask. With no selection that could change meanwhile,
// its replies need no check like the one for vehicles.
class ProViewController : public BaseTabViewController,
                          public HttpServiceJsonDelegate,
                          public HttpServiceErrorDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewHeightForRow,
                          public platform::TableViewDidSelectRow {
    QY_CLASS(ProViewController, BaseTabViewController)
public:
    ProViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
    const platform::Value& zcEntities() const { return m_zcEntities; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    // Fixed as in the vehicle list, only lower: 7 items take 294 points.
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override { return 42.0; }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RentWebServiceAsk> m_rentAsk;
    platform::Value m_zcEntities;
};

// Starts from the item given to setProInfo and has an ask of its own, so the page can be opened
// with no more than the record from the list.
class ProContentViewController : public BaseViewController,
                                 public HttpServiceJsonDelegate,
                                 public HttpServiceErrorDelegate {
    QY_CLASS(ProContentViewController, BaseViewController)
public:
    ProContentViewController() : BaseViewController("ProContentViewController") {}
    void viewDidLoad() override;
    const platform::Value& proInfo() const { return m_proInfo; }
    void setProInfo(const platform::Value& item);
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);
    const std::shared_ptr<platform::Label>& label1() const { return m_label1; }
    const std::shared_ptr<platform::Label>& label2() const { return m_label2; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    platform::Value m_proInfo;
    // Both labels start null, so a reply handler must not count on them before the view has
    // loaded.
    std::shared_ptr<platform::Label> m_label1;
    std::shared_ptr<platform::Label> m_label2;
    std::shared_ptr<RentWebServiceAsk> m_ask;
};

}  // namespace qy
