/*
 * Shows one vehicle's details in a table of four fixed rows and opens its photo album.
 * setCxListInfo sends the ask with the vehicle's title, requestJsonFinished keeps the whole result
 * in m_cxInfo and reloads the table, and valueForRow reads the values out of it as cells are
 * built. The rows and seePhotos therefore both go by whatever m_cxInfo holds last.
 */
#include "travel/BusTypePsViewController.h"

#include "net/ReplyRoute.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "travel/PhotosViewController.h"
#include "travel/TravelPageHelpers.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;
using namespace travel;

namespace {

// The one vehicle record of a details reply. It comes as a list holding one record; a record
// on its own reads the same, and anything else has none.
Value detailsOf(const Value& cxInfo) {
    if (!cxInfo.has("array")) return {};
    // A list of two records gives the first, a bare record gives itself, and an empty list or a
    // list of strings gives a null Value.
    Value details = cxInfo["array"];
    if (details.isArray()) details = details.count() > 0 ? details[size_t(0)] : Value();
    return details.isDict() ? details : Value();
}

}  // namespace

QY_BINDINGS(BusTypePsViewController) {
    return Table().outlet("tableView", &Self::m_tableView).action("seePhotos:", &Self::seePhotos);
}

void BusTypePsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("详情信息");
    setBackItem(*this, &BusTypePsViewController::back);
    // Row r pairs this caption with kKeys[r] in valueForRow, so both lists must keep the same
    // order: row 1 shows 油耗 beside "youhou".
    m_titleArray = {"标题:", "油耗:", "行李舱:", "燃料种类:"};
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<BusTypePsViewController>(shared_from_this())));
    }
}

void BusTypePsViewController::setCxListInfo(const Value& vehicle) {
    m_cxListInfo = vehicle;
    if (!m_cxInfoAsk) {
        m_cxInfoAsk = std::make_shared<RentWebServiceAsk>();
        m_cxInfoAsk->setAction("getCXInfo");
    }
    requests().sendCached(m_cxInfoAsk, Value::dictionary({{"title", vehicle["title"]}}), dataAsk());
}

std::string BusTypePsViewController::valueForRow(int row) const {
    static const char* const kKeys[4] = {"title", "youhou", "xinglicang", "fueltype"};
    if (row < 0 || row > 3) return {};
    const Value details = detailsOf(m_cxInfo);
    return details.isDict() ? textOf(details[kKeys[row]]) : std::string();
}

std::shared_ptr<TableViewCell> BusTypePsViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                            const IndexPath& indexPath) {
    // A new cell is loaded on every call. Its labels are found by tag, 10 for the caption and 20
    // for the value, so the cell's interface file must keep those tags.
    auto cell = std::dynamic_pointer_cast<TableViewCell>(InterfaceFile::firstTopLevelObject("BusTypePsCell").view);
    if (!cell) return std::make_shared<TableViewCell>();
    const int row = indexPath.row;
    if (auto caption = std::dynamic_pointer_cast<Label>(cell->viewWithTag(10)))
        caption->setText(row >= 0 && size_t(row) < m_titleArray.size() ? m_titleArray[size_t(row)] : std::string());
    if (auto value = std::dynamic_pointer_cast<Label>(cell->viewWithTag(20))) value->setText(valueForRow(row));
    return cell;
}

void BusTypePsViewController::seePhotos(const std::shared_ptr<View>&) {
    // The pictures lie beside "array" in the result, not inside the vehicle record, so detailsOf
    // is not used here.
    const Value pics = m_cxInfo["pics"];
    if (!pics.isArray() || pics.count() == 0) return;
    auto nav = navigationController();
    auto album = std::dynamic_pointer_cast<PhotosViewController>(QyLang::loadNib("PhotosViewController"));
    if (!nav || !album) return;
    nav->pushViewController(album, true);
    // Comes after the push because setImageUrls builds its frames only when the album's scroll
    // view is there, and the album's viewDidLoad does not build them later.
    album->setImageUrls(pics);
}

void BusTypePsViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "zcsys", "getCXInfo")) return;
    Log::debug("rent", "details: " + json.description());
    m_cxInfo = resultOf(json);
    // Reloaded even when the reply has no record, so that values from an earlier reply do not stay
    // in the rows.
    if (m_tableView) m_tableView->reloadData();
    if (detailsOf(m_cxInfo).isNull()) replyUnreadable("details", json, m_cxInfoAsk);
}

void BusTypePsViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("travel", "details failed: " + error.description());
}

void BusTypePsViewController::back(const std::shared_ptr<View>&) { popPage(*this); }

QY_REGISTER_VIEW_CONTROLLER(BusTypePsViewController)

}  // namespace qy
