#pragma once
// A one-column picker shown as a sheet. Below system version 8 it is a wheel in an action
// sheet with a "完成" button; from 8 on its rows become the actions of an action-sheet alert
// titled "请选择". Opening it ends any editing, as on the phone; the wheel opens at the row
// the delegate names as chosen now.

#include <memory>

#include "platform/core/Value.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/AlertController.h"
#include "platform/view/Bindings.h"
#include "platform/view/PickerView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/ViewController.h"

namespace qy {

class MyActionSheet;

// The page's picker delegate; the choice callback is optional.
struct MyActionSheetDelegate : virtual platform::PickerViewDelegate {
    virtual void didSelectedView(const std::shared_ptr<platform::View>& view, int index, MyActionSheet& sheet) = 0;
    // "取消" in the alert: the sheet went away without a choice.
    virtual void didCancelSheet(MyActionSheet&) {}
    // The row of what is chosen now, where the wheel opens; -1 when nothing is.
    virtual int currentRowOfSheet(MyActionSheet&) { return -1; }
};

class MyActionSheet : public platform::PickerView {
    QY_VIEW_CLASS(MyActionSheet, platform::PickerView)
public:
    static std::shared_ptr<MyActionSheet> create();
    MyActionSheet();

    void showInView(const std::shared_ptr<platform::View>& view);
    // Where `chosen` stands in `list` (for a delegate's current row); -1 when it does not.
    static int rowOf(const platform::Value& list, const platform::Value& chosen);
    void hidden();
    void onDismiss();

    const std::shared_ptr<platform::ActionSheet>& sheet() const { return m_sheet; }
    const std::shared_ptr<platform::SegmentedControl>& control() const { return m_control; }
    std::shared_ptr<platform::ViewController> curretnController() const { return m_curretnController.lock(); }
    void setCurretnController(std::weak_ptr<platform::ViewController> vc) { m_curretnController = std::move(vc); }
    int curretnSelected() const { return m_curretnSelected; }
    const std::shared_ptr<platform::AlertController>& ios8Sheet() const { return m_ios8Sheet; }

private:
    static bool usesAlert();
    void buildSheet();
    void dismissSheet();
    void report(const std::shared_ptr<platform::View>& view, int index);

    std::shared_ptr<platform::ActionSheet> m_sheet;
    std::shared_ptr<platform::SegmentedControl> m_control;
    std::weak_ptr<platform::ViewController> m_curretnController;
    int m_curretnSelected = 0;
    std::shared_ptr<platform::AlertController> m_ios8Sheet;
};

}  // namespace qy
