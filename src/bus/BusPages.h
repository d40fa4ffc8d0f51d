#pragma once
// Three small bus pages that no page of the app opens (the program's `open` reaches them):
// the riding rules as a text, the bus evaluation form, and the customised-bus page.

#include <memory>
#include <string>

#include "net/BusWebServiceAsk.h"
#include "net/HttpServiceDelegate.h"
#include "platform/view/Bindings.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"
#include "ui/BaseViewController.h"
#include "ui/KeyBoardWithToolBar.h"

namespace qy {

class BusInfoViewController : public BaseViewController {
    QY_CLASS(BusInfoViewController, BaseViewController)
public:
    void viewDidLoad() override;
    const std::shared_ptr<platform::TextView>& textView() const { return m_textView; }

private:
    std::shared_ptr<platform::TextView> m_textView;
};

class BusPjViewController : public BaseViewController,
                            public HttpServiceJsonDelegate,
                            public HttpServiceErrorDelegate,
                            public KeyBoardCalcContentOffset,
                            public KeyBoardDidClickDoneButton {
    QY_CLASS(BusPjViewController, BaseViewController)
public:
    void viewDidLoad() override;

    // "1", "2" or "3" for the first, second or third segment; "" when none is chosen.
    static std::string getPj(const std::shared_ptr<platform::SegmentedControl>& segment);
    void busPj(const std::shared_ptr<platform::View>& sender);

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    void calcContentOffset(int offset) override;
    void didClickDoneButton() override;

    std::shared_ptr<platform::SegmentedControl> segment(int i) const;
    const std::shared_ptr<platform::TextField>& textField1() const { return m_textField1; }

private:
    std::shared_ptr<platform::SegmentedControl> m_segment1, m_segment2, m_segment3, m_segment4;
    std::shared_ptr<platform::TextField> m_textField1;
    std::shared_ptr<platform::View> m_view1;
    std::shared_ptr<BusWebServiceAsk> m_busAsk;
};

class DingzhigjViewController : public BaseViewController {
    QY_CLASS(DingzhigjViewController, BaseViewController)
public:
    void viewDidLoad() override;
    double viewOffset() override { return 0; }
};

}  // namespace qy
