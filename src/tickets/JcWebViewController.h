#pragma once
// The taxi partner's web app, with the small bridge it talks to the phone through: an
// address ending in "_get_gps_data" asks for the phone's position, which is sent back once
// per request through the page's AppMsg receiver; one ending in "_make_phone_call#N" asks
// the phone to dial N. Only the web app's own pages are listened to, and the position goes
// only to a page of the web app's own origin.

#include <memory>
#include <optional>
#include <string>

#include "platform/kits/LocationManager.h"
#include "platform/view/AlertView.h"
#include "platform/view/Bindings.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class JcWebViewController : public BaseViewController,
                            public platform::WebViewShouldStartLoad,
                            public platform::LocationManagerUpdateDelegate,
                            public platform::LocationManagerFailDelegate,
                            public platform::LocationManagerAuthorizationDelegate {
    QY_CLASS(JcWebViewController, BaseViewController)
public:
    ~JcWebViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initClLocation();
    void releaseClLocation();
    void startTrackingLocation();
    // Sends the position to the web app, once per request.
    void response2Web(const platform::LocationCoordinate2D& coordinate);

    bool webViewShouldStartLoadWithRequest(platform::WebView& web, const std::string& url,
                                           platform::WebViewNavigationType type) override;
    void didUpdateLocations(const std::shared_ptr<platform::LocationManager>& manager,
                            const std::vector<platform::Location>& locations) override;
    void didFailWithError(const std::shared_ptr<platform::LocationManager>& manager,
                          const platform::LocationError& error) override;
    void didChangeAuthorizationStatus(const std::shared_ptr<platform::LocationManager>& manager,
                                      platform::AuthorizationStatus status) override;

    // The position message's text: {"lo": …, "la": …, "time": "yyyyMMddHHmmss"}, six
    // decimals whatever the locale.
    static std::string positionJson(const platform::LocationCoordinate2D& coordinate, double unixSeconds);
    // The number after the first "#" of a call address, percent-decoded, when it holds only
    // digits, "+", "-" and blanks (and at least one digit); blanks are dropped.
    static std::optional<std::string> dialledNumber(const std::string& url);
    // "scheme://host:port" of an address, lower-cased, without a user and with the scheme's
    // usual port when none is written; empty when it has none.
    static std::string originOf(const std::string& url);
    // Whether the address is of the web app's own origin.
    static bool isOwnPage(const std::string& url);
    // Whether following the address would show a page in place of the one shown (a web
    // address), rather than hand a message to the app (the web app's own scheme).
    static bool leavesThePage(const std::string& url);

    bool hasResponse() const { return m_hasResponse; }
    const std::string& jcUrl() const { return m_jcUrl; }
    void setJcUrl(std::string url) { m_jcUrl = std::move(url); }
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return m_locationManager; }

private:
    bool m_hasResponse = false;
    // One failure alert per position request (the manager asks again every few seconds).
    bool m_failureShown = false;
    std::string m_jcUrl;
    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<platform::LocationManager> m_locationManager;
};

}  // namespace qy
