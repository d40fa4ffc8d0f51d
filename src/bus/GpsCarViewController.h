#pragma once
// The real-time page of one bus line: the station strip of one direction with a marker for
// every bus, the number of buses, the terminals, the first and last times (or the timetable)
// and an arrival tip for the selected station. The user refreshes with the bar button, by
// tapping a station or by switching the direction, and stores the line or the station as a
// favourite. Nothing refreshes by itself.

#include <cstdint>
#include <memory>
#include <string>

#include "bus/TreeNodeView.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TextView.h"
#include "ui/BaseViewController.h"

namespace qy {

class GpsCarViewController : public BaseViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public TreeNodeViewDelegate {
    QY_CLASS(GpsCarViewController, BaseViewController)
public:
    static constexpr double kToastSeconds = 5.0;

    // nibName (none: "GpsCarViewController"); the line record as the opening page holds it;
    // the direction (replaced by the record's own "flag" when it has one); the station to
    // select and its name (none for a line row).
    static std::shared_ptr<GpsCarViewController> initWithinfo(const std::string& nibName, const void* bundle,
                                                              const platform::Value& runPath, bool flag,
                                                              const platform::Value& currenTag,
                                                              const platform::Value& currentName);

    void viewDidLoad() override;

    void queryGps();
    void reloadData();
    void reloadBusTimeInfo();
    void setBusTimeInfo(const platform::Value& times);

    void changeFlag(const std::shared_ptr<platform::View>& sender);
    void shoucang(const std::shared_ptr<platform::View>& sender);
    void click(const std::shared_ptr<platform::View>& sender);
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int32_t numberOfOverlays() override;
    platform::Value overLaysTagFor(int32_t index) override;
    int32_t overLaysTypeFor(int32_t index) override;
    std::shared_ptr<platform::View> overlaysViewFor(int32_t index) override;
    void checkedStation(const platform::Value& stationId) override;

    // A timetable text with a line break after its 34th character when it is longer and
    // has none (characters, not bytes).
    static std::string breakTimetable(const std::string& text);

    const platform::Value& runPath() const { return m_runPath; }
    const platform::Value& runPathInfo() const { return m_runPathInfo; }
    const platform::Value& runPathOfFlag() const { return m_runPathOfFlag; }
    const platform::Value& carsGps() const { return m_carsGps; }
    const platform::Value& busTimeInfo() const { return m_busTimeInfo; }
    bool flag() const { return m_flag; }
    const platform::Value& curretnTag() const { return m_curretnTag; }
    const platform::Value& currentname() const { return m_currentname; }
    const std::shared_ptr<TreeNodeView>& treeNodeView() const { return m_treeNodeView; }
    const std::shared_ptr<platform::Label>& info() const { return m_info; }
    const std::shared_ptr<platform::Label>& caloutLable() const { return m_caloutLable; }
    const std::shared_ptr<platform::Label>& shoumoban() const { return m_shoumoban; }
    const std::shared_ptr<platform::ScrollView>& timetable() const { return m_timetable; }
    const std::shared_ptr<platform::Label>& jiange() const { return m_jiange; }
    const std::shared_ptr<platform::Label>& startLable() const { return m_startLable; }
    const std::shared_ptr<platform::Label>& endLable() const { return m_endLable; }
    const std::shared_ptr<platform::Label>& queryingLable() const { return m_queryingLable; }
    const std::shared_ptr<platform::ActivityIndicatorView>& queryNotice() const { return m_queryNotice; }
    const std::shared_ptr<platform::Button>& changeRound() const { return m_changeRound; }
    const std::shared_ptr<platform::ImageView>& roundImg() const { return m_roundImg; }
    const std::shared_ptr<platform::Button>& sclinebtn() const { return m_sclinebtn; }
    const std::shared_ptr<platform::Button>& scstationbtn() const { return m_scstationbtn; }

private:
    void askStations();
    void positionsReplied(const platform::Value& json, uint64_t serial, bool up, const std::string& runPathId);
    void positionsFailed(uint64_t serial);
    void stationsReplied(const platform::Value& json);
    // The station list came without stations the page can draw, or did not come.
    void stationsFailed();
    void showQuerying(bool on);
    // Sizes the times to their text and moves what is below them.
    void fitTimetable();

    platform::Value m_runPath;
    platform::Value m_runPathInfo;
    platform::Value m_runPathOfFlag;
    platform::Value m_carsGps;
    platform::Value m_busTimeInfo;
    bool m_flag = true;
    platform::Value m_curretnTag;
    platform::Value m_currentname;
    int m_want = 0;
    // Left or covered by another page: its replies must not touch what that page shows.
    uint64_t m_positionsSerial = 0;
    platform::Rect m_startHome;
    platform::Rect m_endHome;  // the newest positions ask; older answers are dropped

    std::shared_ptr<TreeNodeView> m_treeNodeView;
    std::shared_ptr<platform::Label> m_startLable;
    std::shared_ptr<platform::Label> m_endLable;
    std::shared_ptr<platform::Label> m_caloutLable;
    std::shared_ptr<platform::Label> m_queryingLable;
    std::shared_ptr<platform::ActivityIndicatorView> m_queryNotice;
    std::shared_ptr<platform::Button> m_changeRound;
    std::shared_ptr<platform::ImageView> m_roundImg;
    std::shared_ptr<platform::Label> m_shoumoban;
    std::shared_ptr<platform::ScrollView> m_timetable;  // holds m_shoumoban
    std::shared_ptr<platform::View> m_headerBand;
    double m_headerGrowth = 0;  // how far the times moved what is below them
    std::shared_ptr<platform::Label> m_jiange;
    std::shared_ptr<platform::Label> m_info;
    std::shared_ptr<platform::Button> m_sclinebtn;
    std::shared_ptr<platform::Button> m_scstationbtn;
    std::shared_ptr<platform::Button> m_settingBtn;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::TextView> m_textView;
};

}  // namespace qy
