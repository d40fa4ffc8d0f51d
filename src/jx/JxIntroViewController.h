#pragma once
// The entry of the driving-school section from the home screen: the operator's page about
// the school and one button, which leads to the school login or, with a school login held,
// straight into the section.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class JxIntroViewController : public BaseViewController {
    QY_CLASS(JxIntroViewController, BaseViewController)
public:

    void viewDidLoad() override;

    // The entry button: decided afresh at each tap.
    void login(const std::shared_ptr<platform::View>& sender);

    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<platform::View>& loginView() const { return m_loginView; }
    const std::shared_ptr<platform::Button>& indbtn() const { return m_indbtn; }

private:
    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<platform::View> m_loginView;
    std::shared_ptr<platform::Button> m_indbtn;
};

}  // namespace qy
