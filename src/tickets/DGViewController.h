#pragma once
// The coach station's booking site in a full-screen web view, signed in with the app
// account when the user is logged in. The navigation bar is hidden while it shows; its own
// close button brings the bar back and returns to the home screen.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/ViewController.h"
#include "platform/view/WebView.h"

namespace qy {

class DGViewController : public platform::ViewController {
    QY_CLASS(DGViewController, platform::ViewController)
public:

    void viewDidLoad() override;
    void del(const std::shared_ptr<platform::View>& sender);

    // The sign-in address for these values, each percent-encoded.
    static std::string signInAddress(const std::string& user, const std::string& pass);

    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

private:
    std::shared_ptr<platform::WebView> m_webView;
};

}  // namespace qy
