#pragma once
// The ticket search tab: the ticket site's search page.

#include "platform/view/Bindings.h"
#include "platform/view/WebView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class SearchTicViewController : public BaseTabViewController {
    QY_CLASS(SearchTicViewController, BaseTabViewController)
public:

    void viewDidLoad() override;

    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

private:
    std::shared_ptr<platform::WebView> m_webView;
};

}  // namespace qy
