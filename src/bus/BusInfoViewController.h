#pragma once
// The riding rules as a text: a bus page no page of the app opens (the program's `open`
// reaches it).

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TextView.h"
#include "ui/BaseViewController.h"

namespace qy {

class BusInfoViewController : public BaseViewController {
    QY_CLASS(BusInfoViewController, BaseViewController)
public:
    void viewDidLoad() override;
    const std::shared_ptr<platform::TextView>& textView() const { return m_textView; }

private:
    std::shared_ptr<platform::TextView> m_textView;
};

}  // namespace qy
