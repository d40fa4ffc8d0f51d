#include "tickets/JcWebViewController.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/core/CalendarClock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {

constexpr const char* kPositionMarker = "_get_gps_data";
constexpr const char* kCallMarker = "_make_phone_call";

std::string sixDecimals(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
}

}  // namespace

JcWebViewController::~JcWebViewController() { releaseClLocation(); }

void JcWebViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e的");
    if (m_webView) {
        m_webView->setDelegate(std::weak_ptr<WebViewDelegate>(
            std::dynamic_pointer_cast<JcWebViewController>(shared_from_this())));
    }
    initClLocation();
}

void JcWebViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Every appearance starts the web app afresh (after a call, say).
    if (!m_jcUrl.empty() && m_webView) m_webView->loadRequest(m_jcUrl);
}

void JcWebViewController::viewWillDisappear(bool animated) {
    releaseClLocation();
    BaseViewController::viewWillDisappear(animated);
}

void JcWebViewController::initClLocation() {
    m_locationManager = std::make_shared<LocationManager>();
    m_locationManager->setDelegate(std::weak_ptr<LocationManagerDelegate>(
        std::dynamic_pointer_cast<JcWebViewController>(shared_from_this())));
    m_locationManager->setDesiredAccuracy(LocationManager::kAccuracyBest);
    // Positions are asked for only while the web app is shown: when-in-use is asked for
    // when a request comes (startTrackingLocation), never "always".
}

void JcWebViewController::releaseClLocation() {
    if (!m_locationManager) return;
    m_locationManager->stopUpdatingLocation();
    m_locationManager.reset();
}

void JcWebViewController::startTrackingLocation() {
    if (!m_locationManager) return;
    const AuthorizationStatus status = m_locationManager->authorizationStatus();
    if (status == AuthorizationStatus::NotDetermined) m_locationManager->requestWhenInUseAuthorization();
    else if (isAuthorized(status)) m_locationManager->startUpdatingLocation();
}

void JcWebViewController::didChangeAuthorizationStatus(const std::shared_ptr<LocationManager>& manager,
                                                       AuthorizationStatus status) {
    if (status == AuthorizationStatus::NotDetermined) {
        if (manager) manager->requestWhenInUseAuthorization();
    } else if (isAuthorized(status)) {
        startTrackingLocation();
    }
}

std::string JcWebViewController::originOf(const std::string& url) {
    const UrlParts parts = splitUrl(url);
    if (parts.scheme.empty() || !parts.authority) return {};
    // host and port from the authority, without any user before '@'
    std::string hostPort = *parts.authority;
    if (auto at = hostPort.rfind('@'); at != std::string::npos) hostPort.erase(0, at + 1);
    const auto close = hostPort.rfind(']');
    const auto colon = hostPort.rfind(':');
    std::string host = hostPort, port;
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    if (host.empty()) return {};
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (port.empty()) port = parts.scheme == "https" ? "443" : parts.scheme == "http" ? "80" : "";
    return parts.scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

bool JcWebViewController::isOwnPage(const std::string& url) {
    const std::string appOrigin = originOf(Settings::shared().taxiWebAppUrl());
    return !appOrigin.empty() && originOf(url) == appOrigin;
}

bool JcWebViewController::leavesThePage(const std::string& url) {
    // the schemes a web view shows a page of; the web app's own bridge scheme loads none
    static const char* const kPageSchemes[] = {"http", "https", "ftp", "file", "data", "blob", "about", "javascript"};
    const std::string scheme = splitUrl(url).scheme;
    if (scheme.empty()) return true;  // relative: resolved against the page, so a page address
    return std::find(std::begin(kPageSchemes), std::end(kPageSchemes), scheme) != std::end(kPageSchemes);
}

std::optional<std::string> JcWebViewController::dialledNumber(const std::string& url) {
    const auto hash = url.find('#');
    if (hash == std::string::npos) return std::nullopt;
    const auto next = url.find('#', hash + 1);
    const std::string number = urlDecode(url.substr(hash + 1, next == std::string::npos ? std::string::npos : next - hash - 1));
    std::string digits;
    bool anyDigit = false;
    for (char c : number) {
        if (c >= '0' && c <= '9') anyDigit = true;
        else if (c != '+' && c != '-' && c != ' ') return std::nullopt;
        if (c != ' ') digits += c;
    }
    if (!anyDigit) return std::nullopt;
    return digits;
}

bool JcWebViewController::webViewShouldStartLoadWithRequest(WebView& web, const std::string& url, WebViewNavigationType) {
    if (url.empty()) return true;
    // Only a page of the web app itself may ask for the position or a call.
    if (!isOwnPage(web.URL())) return true;

    // Within the web app the partner's address forms are its own (a path, a query, a scheme of
    // its own): a marker anywhere in the address counts.
    if (url.find(kPositionMarker) != std::string::npos) {
        // The answer goes to the page the address shows: never to another site's.
        if (leavesThePage(url) && !isOwnPage(url)) {
            Log::debug("taxi", "position asked for by an address of another site: " + url);
            return true;
        }
        if (!m_locationManager) initClLocation();
        m_hasResponse = false;
        m_failureShown = false;
        if (DeviceProfile::current().systemVersionNumber() < 8.0) m_locationManager->startUpdatingLocation();
        else startTrackingLocation();
    } else if (url.find(kCallMarker) != std::string::npos) {
        if (auto number = dialledNumber(url)) Application::shared().openURL("tel://" + *number);
        else Log::debug("taxi", "call address without a usable number: " + url);
    }
    return true;
}

void JcWebViewController::didUpdateLocations(const std::shared_ptr<LocationManager>&, const std::vector<Location>& locations) {
    for (const auto& location : locations) response2Web(location.coordinate);
}

void JcWebViewController::didFailWithError(const std::shared_ptr<LocationManager>&, const LocationError& error) {
    Log::debug("taxi", "position failed: " + error.description());
    if (m_failureShown) return;
    m_failureShown = true;
    auto alert = std::make_shared<AlertView>("晴屿畅途", "定位失败", std::weak_ptr<AlertViewDelegate>(), "确认");
    alert->show();
}

std::string JcWebViewController::positionJson(const LocationCoordinate2D& c, double unixSeconds) {
    return "{\"lo\": " + sixDecimals(c.longitude) + ", \"la\": " + sixDecimals(c.latitude) + ", \"time\": \"" +
           CalendarClock::formatLocal(unixSeconds, "%Y%m%d%H%M%S") + "\"}";
}

void JcWebViewController::response2Web(const LocationCoordinate2D& coordinate) {
    if (m_hasResponse) return;
    m_hasResponse = true;
    if (!m_webView) return;
    // The page may have gone elsewhere while locating: the position is told to the web app's
    // own page only, the one shown or the one loading.
    if (!isOwnPage(m_webView->URL()) || (m_webView->isLoading() && !isOwnPage(m_webView->request()))) {
        Log::debug("taxi", "position not sent: the web view has left the web app");
        return;
    }
    const std::string script =
        "AppMsg.msgArrived('_send_gps_data', '" + positionJson(coordinate, CalendarClock::shared().now()) + "')";
    m_webView->stringByEvaluatingJavaScript(script);
}

QY_BINDINGS(JcWebViewController) { return Table().outlet("webView", &Self::m_webView); }

QY_REGISTER_VIEW_CONTROLLER(JcWebViewController)

}  // namespace qy
