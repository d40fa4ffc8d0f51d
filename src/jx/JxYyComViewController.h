#pragma once
// "预约信息": one lesson slot (date, coach, hour) that the student books, or a booking the
// student cancels. The server is asked at once whether that is possible; only a "Y" enables
// the commit. At the school that runs shuttle buses a booking may take a bus along.

#include <memory>
#include <optional>
#include <string>

#include "jx/JxYyComCells.h"
#include "net/DataAskKey.h"
#include "platform/core/Value.h"
#include "platform/view/ImageView.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

class JxWebServiceAsk;

class JxYyComViewController : public BaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewHeightForRow,
                              public HttpServiceJsonDelegate,
                              public HttpServiceErrorDelegate {
    QY_CLASS(JxYyComViewController, BaseViewController)
public:
    // The page for a slot: isPre YES books it, NO cancels the booking (a coach record with
    // "quxiao" "2" also means cancel).
    static std::shared_ptr<JxYyComViewController> create(const platform::Value& date, const platform::Value& teacher,
                                                         const platform::Value& time, bool isPre);

    // The cancel page of a booking record of the bookings list.
    static std::shared_ptr<JxYyComViewController> cancelPageFor(const platform::Value& booking);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setIs(bool booking);
    bool is() const { return m_is; }
    // Sends the booking or the cancellation; ignored while one is on its way.
    void commit(const std::shared_ptr<platform::View>& sender);
    void rechoose(const std::shared_ptr<platform::View>& sender);
    void check();
    void yuyueba();
    // Places the buttons for a table with (YES) or without the shuttle row.
    void relocationFace(bool withBus);

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::Button>& button1() const { return m_button1; }
    const std::shared_ptr<platform::Button>& button2() const { return m_button2; }
    const std::shared_ptr<platform::Label>& noticeLabel() const { return m_noticeLabel; }
    const std::shared_ptr<platform::ImageView>& noticeImage() const { return m_noticeImage; }
    const std::shared_ptr<JxYyComBusCell>& busCell() const { return m_busCell; }
    const std::shared_ptr<JxYyComCell>& timeCell() const { return m_timeCell; }
    const platform::Value& jxSchool() const { return m_jxSchool; }
    bool committing() const { return requests().committing(); }

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    // The fields the check and the commit share, in their order.
    void fillSlot(CheckPrecontract& form) const;
    void takeStoredSchool();

    std::shared_ptr<platform::TableView> m_tableView;
    std::optional<double> m_tableTop;  // where the interface file puts the table
    std::shared_ptr<platform::Button> m_button1, m_button2;
    std::shared_ptr<platform::ImageView> m_noticeImage, m_flipImageIVew;
    std::shared_ptr<platform::Label> m_noticeLabel;
    platform::Value m_userInfo;
    platform::Value m_jxSchool;
    std::shared_ptr<JxYyComCell> m_dateCell, m_jxCell, m_timeCell;
    std::shared_ptr<JxYyComBusCell> m_busCell;
    platform::Value m_date, m_teacher, m_time;
    std::shared_ptr<JxWebServiceAsk> m_checkAsk, m_preAsk, m_getBusListAsk;
    std::shared_ptr<DataAskKey> m_schoolKey;
    bool m_is = true;
};

}  // namespace qy
