#pragma once
// The generic web page: an operator's or partner's page shown in the app under a title.
// It also records the notices the user reads: when a notice page opens in a page that has
// shown the notices list, the notice's id is added to "noticeread.out".

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class WebController : public BaseViewController,
                      public platform::WebViewShouldStartLoad,
                      public platform::TabBarControllerDidSelect {
    QY_CLASS(WebController, BaseViewController)
public:

    // Set by the opener before the page loads.
    const std::string& URL() const { return m_URL; }
    void setURL(std::string url) { m_URL = std::move(url); }
    const std::string& webtitle() const { return m_webtitle; }
    void setWebtitle(std::string title) { m_webtitle = std::move(title); }

    std::shared_ptr<platform::WebView> web() const { return m_web; }
    // The read notice ids; none until a notices list has loaded in this page.
    const platform::Value& reads() const { return m_reads; }

    void viewDidLoad() override;
    void viewDidUnload() override;

    // Every load goes ahead; a notice page opened after the list is recorded as read.
    bool webViewShouldStartLoadWithRequest(platform::WebView& web, const std::string& url,
                                           platform::WebViewNavigationType type) override;
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override;

    // The array stored in Documents under the name, or a new empty list.
    static platform::Value readToArray(const std::string& fileName);
    // False without saving when either is none; otherwise whether the save was accepted (it is
    // written off the main loop).
    static bool writeToPlist(const std::string& fileName, const platform::Value& list);

private:
    std::string m_URL;
    std::string m_webtitle;
    std::shared_ptr<platform::WebView> m_web;
    platform::Value m_reads;
};

}  // namespace qy
