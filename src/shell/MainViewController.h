#pragma once
// The home screen and root of the navigation stack: two banner pages of the operator's
// site around a two-page grid of twelve module tiles, the unread-notices badge on the
// notices tile, the login / logout button, the version prompt and the usage events of the
// launch and of each module opened.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/view/Bindings.h"
#include "net/HttpServiceDelegate.h"
#include "net/TongjiAsk.h"
#include "platform/core/Value.h"
#include "platform/view/AlertView.h"
#include "platform/view/Button.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/WebView.h"
#include "shell/Cell.h"
#include "ui/BaseViewController.h"

namespace qy {

class MainViewController : public BaseViewController,
                           public HttpServiceJsonDelegate,
                           public platform::AlertViewClickedButton,
                           public platform::ScrollViewDidScroll,
                           public platform::WebViewShouldStartLoad,
                           public platform::WebViewDidFinishLoad,
                           public platform::WebViewDidFailLoad {
    QY_CLASS(MainViewController, BaseViewController)
public:
    static constexpr int kTileCount = 12;
    static constexpr int kNoticesTag = 9;
    static constexpr int kBadgeLabelTag = 9000;
    static constexpr int kBannerCoverTag = 99;


    // The tiles' titles and icons, by tag.
    static const std::vector<std::string>& tileTitles();
    static const std::vector<std::string>& tileImages();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The navigation bar's login / logout button.
    void rightClick();
    // A tap on a tile; the tile is the gesture's view.
    void event(const std::shared_ptr<platform::GestureRecognizer>& gesture);
    // The tile tap by tag (tags above 11 do nothing).
    void openTile(int tag);

    // Notice-count and version replies (a failure shows nothing, so no error callback).
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int index) override;
    void scrollViewDidScroll(const std::shared_ptr<platform::ScrollView>& sv) override;
    bool webViewShouldStartLoadWithRequest(platform::WebView& web, const std::string& url,
                                           platform::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::WebView& web) override;
    void webViewDidFailLoadWithError(platform::WebView& web, const platform::HttpError& error) override;

    // Recounts the unread notices and shows or hides the badge.
    void formatBadge();
    // The array stored in Documents under the name (a new empty list when there is none).
    static platform::Value readToArray(const std::string& fileName);
    // Width of the text in the system font of that size, in a box 10000 wide and `height`
    // high, wrapping by character.
    static double getWidhtOfStringSetHeight(double height, double fontSize, const std::string& text);
    // Sets the view's width, keeping its position and height.
    static void changeViewWidth(double width, const std::shared_ptr<platform::View>& view);

    const std::shared_ptr<platform::WebView>& webup() const { return m_webup; }
    const std::shared_ptr<platform::WebView>& webdown() const { return m_webdown; }
    const std::shared_ptr<platform::ScrollView>& mainScroll() const { return m_mainScroll; }
    const std::shared_ptr<platform::ScrollView>& gridScroll() const { return m_gridScroll; }
    const std::shared_ptr<TongjiAsk>& tong() const { return m_tong; }
    // How many ids the current notices have; none before the first notice-count reply.
    std::optional<size_t> noticeIdCount() const { return m_noticeIdCount; }
    bool need() const { return m_need; }
    void setNeed(bool on) { m_need = on; }
    std::shared_ptr<Cell> noticeCell() const { return m_noticeCell.lock(); }
    std::shared_ptr<Cell> tile(int tag) const;
    const std::shared_ptr<platform::ImageView>& leftArrow() const { return m_leftArrow; }
    const std::shared_ptr<platform::ImageView>& rightArrow() const { return m_rightArrow; }

private:
    void buildLayout();
    void buildTiles(double V, double hg, double s);
    std::shared_ptr<platform::WebView> makeBanner(platform::Rect frame, const std::string& url, bool scalesToFit);
    // A new login / logout button as the right bar item, with the image for the state.
    void setRightButton(const std::string& imageName);
    // The login or logout button, as the login state is now.
    void showLoginButton();
    void openPage(const std::shared_ptr<platform::ViewController>& page);
    std::shared_ptr<platform::ViewController> pageForTile(int tag);
    std::shared_ptr<platform::ViewController> webPage(const std::string& url, const std::string& title, bool throughLoader);
    void handleNoticeCount(const platform::Value& json);
    void handleVersion(const platform::Value& json);

    std::shared_ptr<platform::WebView> m_webup;
    std::shared_ptr<platform::WebView> m_webdown;
    std::shared_ptr<platform::ScrollView> m_mainScroll;
    std::shared_ptr<platform::ScrollView> m_gridScroll;
    std::shared_ptr<TongjiAsk> m_tong;
    // The ids of the current notices, "5,6,7", read where they stand: a count may name hundreds
    // of thousands, so they are neither copied nor made an object each. The text is the
    // reply's own (kept with m_noticeResult) or m_noticeIdsText; none before the first count.
    platform::Value m_noticeResult;
    std::string m_noticeIdsText;
    const std::string* m_noticeIds = nullptr;
    std::optional<size_t> m_noticeIdCount;
    bool m_need = false;
    std::vector<std::weak_ptr<Cell>> m_tiles;
    std::weak_ptr<Cell> m_noticeCell;
    std::shared_ptr<platform::ImageView> m_leftArrow;   // "left.png", at the right edge
    std::shared_ptr<platform::ImageView> m_rightArrow;  // "right.png", at the left edge
};

}  // namespace qy
