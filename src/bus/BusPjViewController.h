#pragma once
// The bus evaluation form: a bus page no page of the app opens (the program's `open`
// reaches it).

#include <memory>
#include <string>

#include "net/BusWebServiceAsk.h"
#include "net/HttpServiceDelegate.h"
#include "platform/view/Bindings.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"
#include "ui/KeyBoardWithToolBar.h"

namespace qy {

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

}  // namespace qy
