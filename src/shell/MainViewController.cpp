#include "shell/MainViewController.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "account/LoginState.h"
#include "net/HttpService.h"
#include "net/ReplyRoute.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Application.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/geometry/TextMetrics.h"
#include "shell/Lang.h"
#include "shell/NoticeRead.h"
#include "shell/WebController.h"
#include "shell/WebHttpViewController.h"
#include "ui/ListFile.h"
#include "ui/QyLang.h"
#include "ui/ToastView.h"

#include <string_view>
#include <unordered_map>

namespace qy {

using namespace platform;

namespace {

const std::string kLoginImage = "denglu.png";
const std::string kLogoutImage = "zhuxiao.png";

std::string siteUrl() { return Settings::shared().operatorSiteUrl(); }

// Calls `each` with every notice id of "5,6,7". An empty piece names no notice, so "" is no
// notices at all rather than one unread notice without an id.
template <class Each>
void forEachNoticeId(std::string_view text, Each&& each) {
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!piece.empty()) each(piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

}  // namespace

const std::vector<std::string>& MainViewController::tileTitles() {
    static const std::vector<std::string> titles = {
        "公交查询", "晴屿e驾", "晴屿e站", "晴屿e修", "晴屿e的", "晴屿公益",
        "包车租车", "旅游出行", "晴屿e购", "通知公告", "定制公交", "更多内容",
    };
    return titles;
}

const std::vector<std::string>& MainViewController::tileImages() {
    static const std::vector<std::string> images = {
        "kel_bus.png",  "kel_school.png", "kel_tickit2.png", "kel_repair.png", "kel_taxi.png", "kel_welfare.png",
        "kel_rent.png", "kel_travel.png", "kel_buy.png",     "notice_ex.png",  "dingzgj.png",  "app_more_ex.png",
    };
    return images;
}

void MainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    auto self = std::dynamic_pointer_cast<MainViewController>(shared_from_this());

    // The one version check of this page's life.
    Lang::checkUpdate(requests());

    m_tong = std::make_shared<TongjiAsk>();
    m_tong->myAsk("客户端启动", "iPhone5");

    setTitle("晴屿畅途");
    auto mainButton = make<Button>(Rect(0, 0, 44, 33));
    mainButton->setImage(Image::named("main.png"));
    navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(mainButton));
    setRightButton(kLoginImage);
    m_need = false;
    // A login answered after its page had gone changes the button here too: it would
    // otherwise offer 登录 to someone logged in, and a tap on it log them out.
    std::weak_ptr<MainViewController> weak = self;
    NotificationCenter::defaultCenter().addObserver(weak, kAppLoginChanged, [weak](const Notification&) {
        if (auto page = weak.lock()) page->showLoginButton();
    });

    buildLayout();
    m_webup->loadRequest(siteUrl() + "/Mobile/Mobile_Index_swiper.aspx");
    m_webdown->loadRequest(siteUrl() + "/Mobile/Mobile_Index_swiper2.aspx");

    requests().post(WebServiceAsk::webServiceBaseUrl() + "common/getNoticeNum", Value(), {.busy = false});
}

void MainViewController::buildLayout() {
    auto page = view();
    const double H = Screen::main().bounds().height();
    const double s = H / 480.0;
    const double B = H - 64;  // below the status bar and the navigation bar
    const Rect load = page->bounds();
    const double V = load.width();
    const double hb = B / 3 - 5 * s;
    const double hg = B / 3 + 10 * s;

    auto background = make<ImageView>(load);
    background->setImage(Image::named("main_bg.jpg"));
    // follows the page's view as the navigation bar takes its part, as the scroll view does
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    page->addSubview(background);

    m_mainScroll = make<ScrollView>(load);
    m_mainScroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_mainScroll->setScrollEnabled(true);
    page->addSubview(m_mainScroll);

    m_webup = make<WebView>(Rect(0, 0, V, hb));
    m_webup->scrollView()->setBounces(false);
    m_webup->scrollView()->setScrollEnabled(false);
    m_webup->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
    m_mainScroll->addSubview(m_webup);

    m_gridScroll = make<ScrollView>(Rect(0, hb - 2, V, hg));
    m_gridScroll->setContentSize(Size{2 * V, hg});
    m_gridScroll->setContentOffset(Point{0, 0});
    m_gridScroll->setPagingEnabled(true);
    m_gridScroll->setShowsHorizontalScrollIndicator(false);
    if (auto pattern = Image::named("main_bg.jpg")) m_gridScroll->setBackgroundColor(Color::patternImage(pattern));
    m_gridScroll->setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(shared_from_this()));
    auto gridBackground = make<ImageView>(Rect(0, 0, V, 180));
    gridBackground->setImage(Image::named("main_bg.jpg"));
    m_gridScroll->addSubview(gridBackground);
    buildTiles(V, hg, s);
    m_mainScroll->addSubview(m_gridScroll);

    const double arrowY = (hb - 2) + hg / 2 - 14;
    m_leftArrow = make<ImageView>(Rect(V - 20, arrowY, 18, 28));
    m_leftArrow->setImage(Image::named("left.png"));
    m_mainScroll->addSubview(m_leftArrow);
    m_rightArrow = make<ImageView>(Rect(0, arrowY, 18, 28));
    m_rightArrow->setImage(Image::named("right.png"));
    m_rightArrow->setHidden(true);
    m_mainScroll->addSubview(m_rightArrow);

    m_webdown = make<WebView>(Rect(0, hb + hg, V, hb));
    m_webdown->setScalesPageToFit(true);
    m_webdown->scrollView()->setBounces(false);
    m_webdown->scrollView()->setScrollEnabled(false);
    m_webdown->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
    m_mainScroll->addSubview(m_webdown);
    // the outer scroll view follows the page, which the navigation controller sizes to the
    // content area of the screen
}

void MainViewController::buildTiles(double V, double hg, double s) {
    const auto& titles = tileTitles();
    const auto& images = tileImages();
    auto self = std::dynamic_pointer_cast<MainViewController>(shared_from_this());
    m_tiles.assign(kTileCount, {});
    const double iconHeight = hg / 2 - 25 * s;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 6; ++j) {
            const int t = 6 * i + j;
            auto cell = Cell::create(Rect(j * V / 3, i * hg / 2, V / 3, hg / 2));
            cell->setTag(t);
            cell->layer().borderColor = Color::white();
            cell->layer().borderWidth = 1.0;

            cell->thumbnail()->setImage(Image::named(images[t]));
            cell->thumbnail()->setContentMode(ContentMode::ScaleAspectFit);
            cell->thumbnail()->setFrame(Rect(17, 6 * s, 70, iconHeight));

            cell->label()->setText(titles[t]);
            cell->label()->setBackgroundColor(Color::clear());
            cell->label()->setFrame(Rect(12, 6 * s + iconHeight + 2, 80, 16 * s));

            if (titles[t] == "通知公告") {
                cell->noticebg()->setFrame(Rect(cell->frame().width() - 36, 10, 24, 24));
                cell->noticebg()->setHidden(false);
                m_noticeCell = cell;
            }

            auto tap = std::make_shared<TapGestureRecognizer>();
            tap->addTarget(self, &MainViewController::event);
            cell->addGestureRecognizer(tap);
            m_gridScroll->addSubview(cell);
            m_tiles[t] = cell;
        }
    }
}

std::shared_ptr<Cell> MainViewController::tile(int tag) const {
    if (tag < 0 || tag >= int(m_tiles.size())) return nullptr;
    return m_tiles[tag].lock();
}

void MainViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (m_need) formatBadge();
    showLoginButton();
}

void MainViewController::showLoginButton() {
    const std::string image = isAppLoggedIn() ? kLogoutImage : kLoginImage;
    auto item = navigationItem()->rightBarButtonItem();
    auto button = item ? std::dynamic_pointer_cast<Button>(item->customView()) : nullptr;
    if (button) button->setImage(Image::named(image));
    else setRightButton(image);
}

void MainViewController::setRightButton(const std::string& imageName) {
    auto button = make<Button>(Rect(0, 5, 58, 34));
    button->setImage(Image::named(imageName));
    auto self = std::dynamic_pointer_cast<MainViewController>(shared_from_this());
    button->addTarget(self, &MainViewController::rightClick, TouchUpInside, "rightClick");
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(button));
}

void MainViewController::rightClick() {
    if (!isAppLoggedIn()) {
        openPage(ClassRegistry::shared().createViewController("newSumbitViewController"));
        return;
    }
    logoutLoginState();
    setRightButton(kLoginImage);
    ToastView::me()->show("注销成功", 3.0);
}

void MainViewController::event(const std::shared_ptr<GestureRecognizer>& gesture) {
    auto tileView = gesture ? gesture->view() : nullptr;
    if (tileView) openTile(tileView->tag());
}

void MainViewController::openTile(int tag) {
    if (tag < 0 || tag >= kTileCount) return;
    // The event object keeps itself alive through its request until the reply.
    std::make_shared<TongjiAsk>()->myAsk("打开模块", tileTitles()[tag]);
    openPage(pageForTile(tag));
}

std::shared_ptr<ViewController> MainViewController::pageForTile(int tag) {
    auto& registry = ClassRegistry::shared();
    const auto& settings = Settings::shared();
    const std::string& title = tileTitles()[tag];
    switch (tag) {
    case 0: return registry.createViewController("MainBusViewController");
    case 1: return registry.createViewController("JxIntroViewController");
    case 2: return registry.createViewController("DGViewController");
    case 3: return webPage(settings.repairPartnerUrl() + "/hmpvqkr/weixin/jqm.php", title, false);
    case 4: return QyLang::loadNib("TaxiViewController");
    case 5: return webPage(siteUrl() + "/Mobile/MobileCommunity.aspx", title, false);
    case 6: return webPage(siteUrl() + "/Mobile/MobileRentCar.aspx", title, false);
    case 7: return webPage(settings.travelSiteUrl() + "/Mobile/", title, false);
    case 8: return webPage(settings.shopSiteUrl(), title, false);
    case 9: {
        std::string address = siteUrl() + "/Mobile/MobileNotice.aspx";
        const Value reads = readToArray(NoticeRead::kFileName);
        if (reads.count() > 0) {
            address += "?ArticleIDs=";
            // Ids come from page addresses; encoded, none can add a field to the query.
            for (size_t i = 0; i < reads.count(); ++i) address += (i ? "," : "") + urlEncode(reads[i].stringValue());
        }
        m_need = true;
        return webPage(address, "通知公告", true);
    }
    case 10: return webPage(siteUrl() + "/mob_Customized_bus_service.aspx", title, true);
    case 11: return registry.createViewController("ShowMoreViewController");
    default: return nullptr;
    }
}

std::shared_ptr<ViewController> MainViewController::webPage(const std::string& url, const std::string& title,
                                                           bool throughLoader) {
    auto page = std::dynamic_pointer_cast<WebController>(
        throughLoader ? QyLang::loadNib("WebController")
                      : ClassRegistry::shared().createViewController("WebController"));
    if (!page) return nullptr;
    page->setURL(url);
    page->setWebtitle(title);
    return page;
}

void MainViewController::openPage(const std::shared_ptr<ViewController>& page) {
    // A module whose page is not part of the app yet opens nothing.
    if (!page) return;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MainViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // A reply that is not JSON tells nothing: the badge and the version stay as they were.
    if (json.isNull()) return;
    if (isReplyToPage(address, "check_update.jsp")) handleVersion(json);
    else if (isReplyTo(address, "common", "getNoticeNum")) handleNoticeCount(json);
}

void MainViewController::handleNoticeCount(const Value& json) {
    m_noticeIds = nullptr;
    m_noticeResult = Value();
    m_noticeIdCount.reset();
    // the reply's dictionary, kept and read in place: made read-only, nothing changes it after
    Value result = json["result"];
    result.makeReadOnly();
    const auto& entries = result.entries();
    const auto ids = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == "ids"; });
    if (ids != entries.end() && ids->second.isText()) {
        m_noticeResult = result;
        m_noticeIds = &ids->second.text();
    } else if (auto text = scalarText(result["ids"])) {
        m_noticeIdsText = std::move(*text);
        m_noticeIds = &m_noticeIdsText;
    }
    if (m_noticeIds) {
        size_t count = 0;
        forEachNoticeId(*m_noticeIds, [&](std::string_view) { ++count; });
        m_noticeIdCount = count;
    }
    if (noticeCell()) formatBadge();
}

void MainViewController::handleVersion(const Value& json) {
    const auto version = scalarText(json["version"]);
    // A reply that names no version cannot say that a newer one exists.
    if (!version) return;
    if (Lang::appVersion() == *version) return;
    const auto text = scalarText(json["versionText"]);
    auto alert = std::make_shared<AlertView>("发现新版本", text.value_or(""),
                                             std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), "取消",
                                             std::vector<std::string>{"去更新"});
    alert->show();
}

void MainViewController::alertViewClickedButtonAtIndex(AlertView&, int index) {
    if (index == 1) Application::shared().openURL(siteUrl() + "/iosinstall/install.html");
}

void MainViewController::scrollViewDidScroll(const std::shared_ptr<ScrollView>& sv) {
    if (!sv || !m_leftArrow || !m_rightArrow) return;
    m_leftArrow->setHidden(false);
    m_rightArrow->setHidden(false);
    const double w = sv->bounds().width();
    if (w <= 0) return;
    const int pageNumber = int(std::floor((sv->contentOffset().x - w / 2) / w)) + 1;
    if (pageNumber == 1) m_leftArrow->setHidden(true);
    if (pageNumber == 0) m_rightArrow->setHidden(true);
}

bool MainViewController::webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type) {
    if (type != WebViewNavigationType::LinkClicked) return true;
    if (auto page = std::dynamic_pointer_cast<WebHttpViewController>(
            QyLang::loadNib("WebHttpViewController"))) {
        page->setRequest(url);
        openPage(page);
    }
    return false;
}

namespace {

std::shared_ptr<View> bannerCover(WebView& web) {
    for (const auto& sub : web.subviews())
        if (sub->tag() == MainViewController::kBannerCoverTag) return sub;
    return nullptr;
}

}  // namespace

void MainViewController::webViewDidFailLoadWithError(WebView& web, const HttpError&) {
    // Cover the broken banner and try once more; a second failure leaves the cover.
    if (bannerCover(web)) return;
    auto cover = make<ImageView>(Rect(0, 0, web.bounds().width(), web.bounds().height()));
    cover->setImage(Image::named("main_bg.jpg"));
    cover->setTag(kBannerCoverTag);
    web.addSubview(cover);
    web.reload();
}

void MainViewController::webViewDidFinishLoad(WebView& web) {
    if (auto cover = bannerCover(web)) cover->removeFromSuperview();
}

void MainViewController::formatBadge() {
    m_need = false;
    auto cell = noticeCell();
    if (!cell) return;
    const Value reads = readToArray(NoticeRead::kFileName);
    long n = long(m_noticeIdCount.value_or(0));
    // each id less as often as it was read (ids are texts: a read id of another kind is none of them)
    std::unordered_map<std::string_view, long> readTimes;
    for (const auto& read : reads.items())
        if (read.isText()) ++readTimes[read.text()];
    if (!readTimes.empty() && m_noticeIds)
        forEachNoticeId(*m_noticeIds, [&](std::string_view id) {
            if (auto it = readTimes.find(id); it != readTimes.end()) n -= it->second;
        });
    // Only a hand-edited file can hold an id twice; the badge never shows less than nothing.
    n = std::max(n, 0L);

    const std::string text = std::to_string(n);
    const double w = getWidhtOfStringSetHeight(18, 16, text);
    auto background = cell->noticebg();
    if (auto dot = Image::named("dot.png")) background->setImage(dot->stretchable(EdgeInsets{0, 12, 0, 12}));
    changeViewWidth(w + 15, background);

    auto label = std::dynamic_pointer_cast<Label>(background->viewWithTag(kBadgeLabelTag));
    if (!label) {
        label = make<Label>(Rect(8, 3, w, 18));
        label->setBackgroundColor(Color::clear());
        label->setTextColor(Color::white());
        label->setFont(Font::system(16));
        label->setTag(kBadgeLabelTag);
        background->addSubview(label);
    }
    changeViewWidth(w, label);
    label->setText(text);
    background->setHidden(n == 0);
}

Value MainViewController::readToArray(const std::string& fileName) { return ListFile::readList(fileName); }

double MainViewController::getWidhtOfStringSetHeight(double height, double fontSize, const std::string& text) {
    return TextMetrics::measure(text, Font::system(fontSize), Size{10000, height}, LineBreakMode::CharWrap).width;
}

void MainViewController::changeViewWidth(double width, const std::shared_ptr<View>& view) {
    if (!view) return;
    Rect f = view->frame();
    view->setFrame(Rect(f.x(), f.y(), width, f.height()));
}

QY_BINDINGS(MainViewController) { return Table(); }

QY_REGISTER_VIEW_CONTROLLER(MainViewController)

}  // namespace qy
