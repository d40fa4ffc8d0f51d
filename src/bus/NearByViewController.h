#pragma once
// The bus section's nearby tab: a map around the user with the stations within 1500 m as
// markers; tapping a station slides down the lines that pass it, a line opens its real-time
// page at that station. A locate button repeats the fix, a stepper sets the zoom.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/kits/MapAnnotation.h"
#include "platform/kits/MapAnnotationView.h"
#include "platform/kits/MapBundle.h"
#include "platform/kits/MapPointAnnotation.h"
#include "platform/kits/MapView.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/Stepper.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

// A station marker: its title, and the station record it stands for.
class StationAnnotation : public platform::Annotation {
public:
    // The station's WGS-84 position is shown where the map draws it (shifted).
    static std::shared_ptr<StationAnnotation> initWithTitle(const std::string& title, double longitude, double latitude);
    platform::LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(platform::LocationCoordinate2D c) { m_coordinate = c; }
    std::string title() const override { return m_title; }
    void setTitle(std::string t) { m_title = std::move(t); }
    std::string subtitle() const override { return m_subtitle; }
    void setSubtitle(std::string s) { m_subtitle = std::move(s); }
    const platform::Value& annotationTag() const { return m_annotationTag; }
    void setAnnotationTag(platform::Value v) { m_annotationTag = std::move(v); }

private:
    platform::LocationCoordinate2D m_coordinate;
    std::string m_title, m_subtitle;
    platform::Value m_annotationTag;
};

class StationAnnotationView : public platform::AnnotationView {
    QY_VIEW_CLASS(StationAnnotationView, platform::AnnotationView)
public:
    StationAnnotationView(std::shared_ptr<platform::Annotation> annotation, std::string reuseIdentifier);
};

class NearByViewController : public BaseTabViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public platform::MapViewDidUpdateUserLocationDelegate,
                             public platform::MapViewDidFailToLocateUserDelegate,
                             public platform::MapViewViewForAnnotationDelegate,
                             public platform::MapViewDidSelectAnnotationViewDelegate,
                             public platform::MapViewRegionDidChangeDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewHeightForRow,
                             public platform::TableViewDidSelectRow {
    QY_CLASS(NearByViewController, BaseTabViewController)
public:
    static constexpr double kRadius = 1500.0;
    static constexpr double kToastSeconds = 5.0;

    NearByViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    void location(const std::shared_ptr<platform::View>& sender);
    void changeLevel(const std::shared_ptr<platform::View>& sender);
    void askForStations(double latitude, double longitude, double lim);
    void reloadData();
    void closeTable(const std::shared_ptr<platform::View>& sender);
    // Hides the lines table at once, where it stands (no step of the page calls it).
    void hiddenTable();

    void mapViewDidUpdateUserLocation(const std::shared_ptr<platform::MapView>& mapView,
                                      const std::shared_ptr<platform::UserLocation>& userLocation) override;
    void mapViewDidFailToLocateUserWithError(const std::shared_ptr<platform::MapView>& mapView,
                                             const platform::LocationError& error) override;
    std::shared_ptr<platform::AnnotationView> mapViewViewForAnnotation(
        const std::shared_ptr<platform::MapView>& mapView, const std::shared_ptr<platform::Annotation>& annotation) override;
    void mapViewDidSelectAnnotationView(const std::shared_ptr<platform::MapView>& mapView,
                                        const std::shared_ptr<platform::AnnotationView>& view) override;
    // The map shows another region: its stations get markers, those it left lose theirs.
    void mapViewRegionDidChange(const std::shared_ptr<platform::MapView>& mapView) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override {
        return 58.0;
    }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table,
                               const platform::IndexPath& indexPath) override;

    const std::shared_ptr<platform::MapView>& mapView() const { return m_mapView; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::Stepper>& stepper() const { return m_stepper; }
    // The station markers on the map now, in the order of the stations.
    std::vector<std::shared_ptr<StationAnnotation>> stationAnnotations() const;
    const std::shared_ptr<platform::PointAnnotation>& userAnnotation() const { return m_userAnnotation; }
    const platform::Value& rpArrays() const { return m_rpArrays; }
    const platform::Value& stations() const { return m_stations; }

private:
    std::shared_ptr<NearByViewController> self();
    // A stations or lines request that failed or came back unusable: told, and a station
    // whose lines failed is let go.
    void failed(bool lines);
    // Markers only for the stations in the map's region (and a margin): a long answer costs
    // what the map shows.
    void placeMarkersInRegion();
    // Adds the markers waiting for the region, a part at a time.
    void addMarkersToAdd();
    // Where the map draws station i (the shift worked out once per station).
    platform::LocationCoordinate2D mapCoordinateOfStation(size_t i);
    std::shared_ptr<platform::MapView> m_mapView;
    std::shared_ptr<platform::View> m_mapContainer;
    std::shared_ptr<platform::Button> m_location;
    std::shared_ptr<platform::Stepper> m_stepper;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::MapBundle> m_mapBundle;
    platform::Value m_stations;
    std::shared_ptr<platform::PointAnnotation> m_userAnnotation;
    // The stations' own positions (WGS-84) and where the map draws them, NaN until needed.
    std::vector<platform::LocationCoordinate2D> m_stationPositions;
    std::vector<platform::LocationCoordinate2D> m_stationMapPositions;
    std::map<size_t, std::shared_ptr<StationAnnotation>> m_markerOf;  // station index to its marker on the map
    std::vector<std::shared_ptr<StationAnnotation>> m_spareAnnotations;
    std::deque<size_t> m_markersToAdd;  // stations of the region still without a marker
    uint64_t m_markersGeneration = 0;   // a region's later parts are dropped once another comes
    platform::Value m_rpArrays = platform::Value::array();
    std::shared_ptr<platform::AnnotationView> m_annotView;
};

}  // namespace qy
