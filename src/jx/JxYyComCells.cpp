/*
 * Loads the rows of the booking confirmation page and lets the student pick a shuttle bus. Both
 * loaders take a cell from its interface file. The bus cell then needs loadData to request
 * "getBus"; the reply fills m_buses and preselects one bus, and the action sheet reads m_buses
 * through the picker methods and hands back a row index. A chosen bus passes through setBus, which
 * keeps m_bus and the button title in step, and the outcome is read through wantsBus and bus.
 */
#include "jx/JxYyComCells.h"

#include "jx/JxText.h"
#include "net/JxWebServiceAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Window.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

// When the interface file gives no cell of this type, a bare cell is returned: the result is not
// null, but its labels are, so first() and second() need a test before use.
std::shared_ptr<JxYyComCell> JxYyComCell::load() {
    auto cell = std::dynamic_pointer_cast<JxYyComCell>(InterfaceFile::firstTopLevelObject("JxYyComCell").view);
    return cell ? cell : std::make_shared<JxYyComCell>();
}

std::shared_ptr<JxYyComBusCell> JxYyComBusCell::load() {
    auto cell = std::dynamic_pointer_cast<JxYyComBusCell>(InterfaceFile::firstTopLevelObject("JxYyComBusCell").view);
    if (!cell) cell = std::make_shared<JxYyComBusCell>();
    cell->m_getBusAsk = std::make_shared<JxWebServiceAsk>();
    cell->m_getBusAsk->setAction("getBus");
    cell->m_sheet = MyActionSheet::create();
    // The cell owns the sheet, so the sheet is handed weak references back; strong ones would form
    // a cycle and keep both alive.
    cell->m_sheet->setDataSource(std::weak_ptr<PickerViewDataSource>(cell));
    cell->m_sheet->setDelegate(std::weak_ptr<PickerViewDelegate>(cell));
    return cell;
}

void JxYyComBusCell::loadData(PageRequests& page) {
    // Clearing the chosen bus too lets requestJsonFinished preselect from the new list. With both
    // empty, wantsBus is false and showPicker does nothing.
    m_buses = Value();
    m_bus = Value();
    if (!m_getBusAsk) return;
    // Only the newest load fills the cell; the page's requests drop it all once the page goes.
    const uint64_t load = ++m_loads;
    std::weak_ptr<JxYyComBusCell> weak = std::static_pointer_cast<JxYyComBusCell>(shared_from_this());
    PageAsk how;
    how.onReply = [weak, load](const Value& json, const std::string& address) {
        if (auto self = weak.lock(); self && self->m_loads == load) self->requestJsonFinished(json, address);
    };
    how.onFailure = [weak, load](const ServiceError& error, const std::string& address) {
        if (auto self = weak.lock(); self && self->m_loads == load) self->requestError(error, address);
    };
    page.sendCached(m_getBusAsk, Value(), std::move(how));
}

void JxYyComBusCell::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "jx", "getBus")) return;
    auto response = ServiceResponse::initWithJson(json);
    const Value list = response ? response->result()["array"] : Value();
    // A reply that cannot be read and one without an array both end as an empty list with the
    // toast.
    m_buses = list.isArray() ? list : Value();
    if (m_buses.count() == 0) {
        ToastView::me()->show("查询不到班车信息!", 3.0);
        return;
    }
    // Keeps a bus picked earlier if another reply for the same load arrives.
    if (m_bus.isNull()) setBus(m_buses[0]);
}

void JxYyComBusCell::requestError(const ServiceError&, const std::string&) {
    ToastView::me()->show(kRequestFailed, 3.0);
}

std::string JxYyComBusCell::busTitle(const Value& bus) { return platform::textOf(bus["name"]) + " " + platform::textOf(bus["sName"]); }

void JxYyComBusCell::setBus(const Value& bus) {
    m_bus = bus;
    if (!bus.isNull() && m_busPicker) m_busPicker->setTitle(busTitle(bus));
}

bool JxYyComBusCell::wantsBus() const { return m_selectBus && m_selectBus->isSelected() && !m_bus.isNull(); }

void JxYyComBusCell::selectBus(const std::shared_ptr<View>&) {
    if (m_selectBus) m_selectBus->setSelected(!m_selectBus->isSelected());
}

void JxYyComBusCell::showPicker(const std::shared_ptr<View>&) {
    if (m_buses.count() == 0 || !m_sheet) return;
    if (auto window = Window::keyWindow()) m_sheet->showInView(window);
}

int JxYyComBusCell::numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) { return 1; }

int JxYyComBusCell::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int) { return int(m_buses.count()); }

std::string JxYyComBusCell::pickerViewTitleForRow(const std::shared_ptr<PickerView>&, int row, int) {
    return busTitle(m_buses[row]);
}

void JxYyComBusCell::didSelectedView(const std::shared_ptr<View>&, int index, MyActionSheet&) {
    // The index is checked against the current list, which a later load may have emptied while the
    // sheet was open.
    if (index >= 0 && size_t(index) < m_buses.count()) setBus(m_buses[index]);
}

QY_BINDINGS(JxYyComCell) { return Table().outlet("first", &Self::m_first).outlet("second", &Self::m_second); }

QY_BINDINGS(JxYyComBusCell) {
    return Table()
        .outlet("busPicker", &Self::m_busPicker)
        .outlet("selectBus", &Self::m_selectBus)
        .action("showPicker:", &Self::showPicker)
        .action("selectBus:", &Self::selectBus);
}

QY_REGISTER_VIEW(JxYyComCell)
QY_REGISTER_VIEW(JxYyComBusCell)

}  // namespace qy
