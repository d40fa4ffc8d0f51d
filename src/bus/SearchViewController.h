/*
 * Declares one controller that takes the user's input and also receives the callbacks of the
 * tables, picker, network, location and web view. Replies may come long after the call that asked
 * for them, so whatever must outlast a call sits in members: the two result values, the stations
 * and their names, and the page with its distance. Public accessors only read that state, while
 * the result setters, the picker of nearby names and the page push are private. The page choice
 * after a drag and the reading of a notice link are static, so they work from their arguments
 * alone.
 */
#pragma once
// The bus section's search tab: three pages side by side (by line, by station, station to
// station), switched by their buttons or by a sideways drag, with suggestions from the
// search histories under every field, the stations near the user for the start field, and
// the operator's notices strip.

#include <memory>
#include <string>
#include <vector>

#include "bus/BusAutoCompleteField.h"
#include "bus/LocationService.h"
#include "bus/SearchSuggestionSupplier.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "platform/view/WebView.h"
#include "ui/BaseTabViewController.h"
#include "ui/MyActionSheet.h"

namespace qy {

// The same object implements each interface listed here, so one method can serve several senders.
// The arguments are what tells them apart: the table for two tables, the field for four text
// fields, the address for different requests. A further table or request therefore means extending
// the existing callbacks.
class SearchViewController : public BaseTabViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewHeightForRow,
                             public platform::TableViewDidSelectRow,
                             public platform::GestureRecognizerShouldBegin,
                             public platform::WebViewShouldStartLoad,
                             public platform::PickerViewDataSource,
                             public platform::PickerViewTitleForRow,
                             public MyActionSheetDelegate,
                             public LocationServiceDelegate,
                             public platform::AutocompleteDidSelect {
    QY_CLASS(SearchViewController, BaseTabViewController)
public:
    static constexpr double kRadius = 1500.0;

    SearchViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    void click(const std::shared_ptr<platform::View>& sender);
    void animato(int page);
    bool gestureRecognizerShouldBegin(const std::shared_ptr<platform::GestureRecognizer>& g) override;
    // The sideways-drag rule: the page a drag of this translation leads to from `page`.
    static int pageAfterDrag(int page, platform::Point translation);

    // How far the nearest bus is from the line's start, as a text: the station number (text)
    // against the nearest bus's station number (none counts as no bus); no page shows it yet.
    static std::string findNearest(const platform::Value& stationNumber, const platform::Value& nearSn,
                                   const platform::Value& runPath);

    // The sender is the only argument of the three searches, so the text to look for has to come
    // from the controller's own fields.
    void searchByLine(const std::shared_ptr<platform::View>& sender);
    void searchByStation(const std::shared_ptr<platform::View>& sender);
    void searchBySAndS(const std::shared_ptr<platform::View>& sender);
    void startLocation(const std::shared_ptr<platform::View>& sender);
    // Three doubles in a row: the compiler cannot notice a swapped order, so callers must keep to
    // latitude, longitude, lim.
    void getStations(double latitude, double longitude, double lim);

    // Success and failure arrive in separate methods, so whatever a location request leaves open
    // has to be closed in both.
    void mapViewDidUpdateUserLocation(const std::shared_ptr<platform::MapView>& mapView,
                                      const std::shared_ptr<platform::UserLocation>& userLocation) override;
    void mapViewDidFailToLocateUserWithError(const std::shared_ptr<platform::MapView>& mapView,
                                             const platform::LocationError& error) override;
    // The address comes with a reply and with an error alike, because requests of different kinds
    // end in these same two methods.
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table,
                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table,
                               const platform::IndexPath& indexPath) override;

    // With one component, the component number handed to the two methods below can only be 0.
    int numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>& picker, int component) override;
    std::string pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>& picker, int row, int component) override;
    void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) override;

    // The result says whether the web view may go on loading, which lets the controller treat a
    // link as a command instead of a page.
    bool webViewShouldStartLoadWithRequest(platform::WebView& web, const std::string& url,
                                           platform::WebViewNavigationType type) override;
    // The notice id of a notices-strip link ("appinterface:...#<digits>"), or none.
    static std::optional<std::string> noticeIdOf(const std::string& url);

    void autoCompleteTextFieldDidSelect(const std::shared_ptr<platform::AutocompleteTextField>& field,
                                        const std::string& text,
                                        const std::shared_ptr<const platform::AutocompletionObject>& object,
                                        const platform::IndexPath& indexPath) override;

    // Histories.
    void addLinehisObject(const std::string& text);
    void addStationhisObject(const std::string& text);
    // Both histories are returned by value: a caller may sort or shorten its copy without touching
    // the stored one.
    std::vector<std::string> linehis() const;
    std::vector<std::string> stationhis() const;
    // This is a reference to the member pointer. Code that may outlive the controller has to copy
    // the shared_ptr, which then keeps the supplier alive.
    const std::shared_ptr<SearchSuggestionSupplier>& supplier() const { return m_supplier; }

    int page() const { return m_page; }
    int distance() const { return m_distance; }
    // Refers to the live result, not a snapshot, so a row index remembered from before a new
    // result may no longer fit.
    const platform::Value& byLineResult() const { return m_byLineResult; }
    const platform::Value& byStationResult() const { return m_byStationResult; }
    const std::vector<std::string>& nearStations() const { return m_nearStations; }
    // Because a reference is returned, the definition has to name a pointer that outlives the
    // call, such as one of the four members; a temporary would dangle.
    const std::shared_ptr<BusAutoCompleteField>& textField(int i) const;
    const std::shared_ptr<platform::TableView>& tableView1() const { return m_tableView1; }
    const std::shared_ptr<platform::TableView>& tableView2() const { return m_tableView2; }
    const std::shared_ptr<platform::ScrollView>& mScrollView() const { return m_mScrollView; }
    const std::shared_ptr<platform::View>& view3() const { return m_view3; }

private:
    // A strong reference: a stored callback that captured it would keep the controller alive, so
    // such callbacks should hold a weak one made from it.
    std::shared_ptr<SearchViewController> self();
    // The picker of the nearby names (after a reply of them).
    void showNearStations();
    // Taken by value, so a caller done with its rows can move them in.
    void setByLineResult(platform::Value rows);
    void setByStationResult(platform::Value rows);
    void askCached(const char* action, const std::string& name);
    void push(const std::shared_ptr<platform::ViewController>& page);

    std::shared_ptr<platform::ScrollView> m_mScrollView;
    std::shared_ptr<platform::View> m_view1, m_view2, m_view3;
    std::shared_ptr<platform::Button> m_btn1, m_btn2, m_btn3;
    std::shared_ptr<platform::ImageView> m_arrow;
    std::shared_ptr<BusAutoCompleteField> m_textField1, m_textField2, m_textField3, m_textField4;
    std::shared_ptr<platform::TableView> m_tableView1, m_tableView2;
    std::shared_ptr<platform::WebView> m_noticeWeb;
    // Both results start as arrays, so the tables can ask for a count before the first reply;
    // m_stations below starts as a default Value and is no array until one is assigned.
    platform::Value m_byLineResult = platform::Value::array();
    platform::Value m_byStationResult = platform::Value::array();
    platform::Value m_stations;
    std::vector<std::string> m_nearStations;
    std::shared_ptr<MyActionSheet> m_actionSheet;
    std::shared_ptr<SearchSuggestionSupplier> m_supplier;
    int m_distance = 0;
    int m_page = 0;
};

}  // namespace qy
