#pragma once
// The rows of the booking confirmation page (caption and value), its shuttle-bus row, and the
// form of the check and the commit.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "ui/PageRequests.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"
#include "ui/MyActionSheet.h"

namespace qy {

class JxWebServiceAsk;

// The form of "checkPrecontract" and "precontract": each setter keeps the value and, when
// it is not none, puts it into the form under the property's name.
class CheckPrecontract {
public:
    const platform::Value& param() const { return m_param; }

    void setStrStuId(const platform::Value& v) { set("strStuId", v); }
    void setStrId(const platform::Value& v) { set("strId", v); }
    void setStrTeaNo(const platform::Value& v) { set("strTeaNo", v); }
    void setStrDate(const platform::Value& v) { set("strDate", v); }
    void setStrTime(const platform::Value& v) { set("strTime", v); }
    void setStrStage(const platform::Value& v) { set("strStage", v); }
    void setStrBusId(const platform::Value& v) { set("strBusId", v); }
    void setStrStuName(const platform::Value& v) { set("strStuName", v); }
    void setStrState(const platform::Value& v) { set("strState", v); }

private:
    void set(const char* name, const platform::Value& v) {
        if (!v.isNull()) m_param.set(name, v);
    }
    platform::Value m_param = platform::Value::dictionary();
};

class JxYyComCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(JxYyComCell, platform::InterfaceOwner)
public:
    static std::shared_ptr<JxYyComCell> load();
    const std::shared_ptr<platform::Label>& first() const { return m_first; }
    const std::shared_ptr<platform::Label>& second() const { return m_second; }

private:
    std::shared_ptr<platform::Label> m_first;
    std::shared_ptr<platform::Label> m_second;
};

// The shuttle row: a toggle (the shuttle is wanted while it is selected) and a button that
// shows the chosen bus and opens the bus picker.
class JxYyComBusCell : public platform::TableViewCell,
                       public platform::InterfaceOwner,
                       public platform::PickerViewDataSource,
                       public platform::PickerViewTitleForRow,
                       public MyActionSheetDelegate {
    QY_CLASS(JxYyComBusCell, platform::InterfaceOwner)
public:
    // From the interface file "JxYyComBusCell", with its request object and picker.
    static std::shared_ptr<JxYyComBusCell> load();

    // Forgets the buses and asks "getBus" through the reply cache.
    void loadData(PageRequests& page);
    void selectBus(const std::shared_ptr<platform::View>& sender);
    void showPicker(const std::shared_ptr<platform::View>& sender);
    void setBus(const platform::Value& bus);

    const platform::Value& buses() const { return m_buses; }
    const platform::Value& bus() const { return m_bus; }
    // The shuttle is wanted and a bus is chosen.
    bool wantsBus() const;
    const std::shared_ptr<platform::Button>& busPicker() const { return m_busPicker; }
    const std::shared_ptr<platform::Button>& selectBusButton() const { return m_selectBus; }

    void requestJsonFinished(const platform::Value& json, const std::string& address);
    void requestError(const ServiceError& error, const std::string& address);

    int numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>& picker) override;
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>& picker, int component) override;
    std::string pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>& picker, int row, int component) override;
    void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) override;

private:
    static std::string busTitle(const platform::Value& bus);

    std::shared_ptr<platform::Button> m_busPicker;
    std::shared_ptr<platform::Button> m_selectBus;
    platform::Value m_buses;
    platform::Value m_bus;
    std::shared_ptr<JxWebServiceAsk> m_getBusAsk;
    std::shared_ptr<MyActionSheet> m_sheet;
    uint64_t m_loads = 0;
};

}  // namespace qy
