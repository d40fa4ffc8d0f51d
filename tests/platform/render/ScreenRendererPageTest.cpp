// A page as the app builds them (navigation controller, bar items, a table, an alert),
// rendered through the real view classes.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/view/AlertView.h"
#include "platform/view/Application.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/TabBar.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"
#include "tests/platform/draw/PixelHelpers.h"

using namespace platform;
using drawtest::near;
using drawtest::Rgba;
using drawtest::rgbaAt;

namespace {

// Fills its view with a table and answers the table's questions about rows. It does not connect
// itself as the data source; the test does that once the view has loaded.
class LinesPage : public ViewController, public TableViewDataSource, public std::enable_shared_from_this<LinesPage> {
public:
    // The page test counts on exactly three entries: it checks rows 0 to 2 and expects blank space
    // below them.
    std::vector<std::string> lines{"1路", "2路", "快线K3"};
    // Null until viewDidLoad has run, so the window must be shown before the test touches it.
    std::shared_ptr<TableView> table;

    void viewDidLoad() override {
        setTitle("线路查询");
        // the page's content area lies below the bars
        table = make<TableView>(view()->bounds(), TableViewStyle::Plain);
        // Lets the table follow the view if its size changes after loading.
        table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(table);
        navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>("刷新", BarButtonItemStyle::Plain));
    }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return int(lines.size()); }
    // Builds a new cell on each call. The row indexes lines without a check and relies on the
    // count returned above.
    std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "line");
        cell->textLabel()->setText(lines[size_t(ip.row)]);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

class ScreenRendererPageTest : public ::testing::Test {
protected:
    // Run loop, device profile, key window and status bar settings are shared by the whole
    // process, so each test starts by setting them to known values.
    void SetUp() override {
        RunLoop::main().reset();
        // The loop takes its time from this clock, which the alert test moves on with advance.
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
        DeviceProfile::reset();
        Window::resetKeyWindow();
        Application::shared().setStatusBarHidden(false);
        // A fixed time keeps the picture the same at whatever hour the test runs.
        ScreenRenderer::setStatusBarTime("12:00");
    }
    void TearDown() override {
        Window::resetKeyWindow();
        ScreenRenderer::setStatusBarTime({});
        RunLoop::main().reset();
    }
    static void keep(const Image& img, const char* name) {
        // QY_SHOT_DIR=dir keeps the pictures for a person to look at.
        if (const char* d = std::getenv("QY_SHOT_DIR")) img.writePng(std::string(d) + "/" + name);
    }
    // Finds the smallest rectangle around the pixels in r that isInk accepts. Takes and returns
    // points but scans pixels, and gives an empty Rect when nothing matches. It does not cut r to
    // the image, so callers pass areas on the screen.
    static Rect ink(const Image& img, Rect r, const std::function<bool(const Rgba&)>& isInk) {
        double s = img.scale();
        // The minimums start above any pixel position and the maximums below zero, so the first
        // match sets all four, and x1 still at -1 means there was none.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = int(r.minY() * s); y < int(r.maxY() * s); ++y)
            for (int x = int(r.minX() * s); x < int(r.maxX() * s); ++x)
                if (isInk(rgbaAt(img, x, y))) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        if (x1 < 0) return Rect();
        // The maximums are inclusive, hence the added one: at scale 2, pixels 20 to 29 give x 10
        // and width 5.
        return Rect(x0 / s, y0 / s, (x1 - x0 + 1) / s, (y1 - y0 + 1) / s);
    }
    // All three channels must be low, so light greys and strong blue do not count as dark.
    static bool dark(const Rgba& c) { return c.r < 120 && c.g < 120 && c.b < 120; }
};

}  // namespace

TEST_F(ScreenRendererPageTest, NavigationBarTableAndAlertAsThePhoneShowsThem) {
    auto page = std::make_shared<LinesPage>();
    auto nav = std::make_shared<NavigationController>(page);
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->setRootViewController(nav);
    // Showing the window loads the page's view, and with it the table used in the next lines.
    window->makeKeyAndVisible();
    page->table->setDataSource(page);
    // The source was set after the table was built, so the rows are asked for here.
    page->table->reloadData();
    // Lets work queued on the main loop finish before the picture is taken.
    RunLoop::main().runUntilIdle();

    auto img = ScreenRenderer::renderKeyWindow();
    ASSERT_TRUE(img);
    keep(*img, "page.png");
    // The bar's title, centred in the bar below the status bar, and its right item.
    Rect title = ink(*img, Rect(80, 20, 160, 44), dark);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_NEAR(title.midX(), 160, 3);
    EXPECT_NEAR(title.midY(), 42, 4);
    // The status bar's clock.
    EXPECT_FALSE(ink(*img, Rect(130, 0, 60, 20), dark).isEmpty());
    // Three rows: each row's text within its row, with a separator under it.
    for (int row = 0; row < 3; ++row) {
        // Rows begin under the 20-point status bar and the 44-point navigation bar, so row 2
        // starts at 152.
        double top = 64 + row * 44;
        // The two-point inset keeps the separators out, and the width of 200 keeps the chevron
        // out.
        Rect text = ink(*img, Rect(0, top + 2, 200, 40), dark);
        EXPECT_FALSE(text.isEmpty()) << "row " << row;
        EXPECT_GE(text.minX(), 10) << "row " << row;
        // rgbaAt takes pixels, so points are doubled. For row 0 this is y (64 + 44) * 2 - 1 = 215,
        // the last pixel line of the row.
        Rgba sep = rgbaAt(*img, 200 * 2, int((top + 44) * 2 - 1));
        EXPECT_LT(sep.r, 240) << "separator under row " << row << " " << sep;
        // The chevron is paler than the text, so the limit is higher than in dark.
        Rect chevron = ink(*img, Rect(280, top + 2, 40, 40), [](const Rgba& c) { return c.r < 230; });
        EXPECT_FALSE(chevron.isEmpty()) << "disclosure indicator on row " << row;
    }
    EXPECT_TRUE(ink(*img, Rect(0, 64 + 3 * 44 + 2, 320, 100), dark).isEmpty()) << "no fourth row";

    // An alert dims the screen and shows its box with the title and buttons on top.
    auto alert = std::make_shared<AlertView>("提示", "没有找到线路", std::weak_ptr<AlertViewDelegate>(), "确定");
    alert->show();
    // A second passes before the picture is taken, which leaves time for the alert to appear.
    RunLoop::main().advance(1);
    auto withAlert = ScreenRenderer::renderKeyWindow();
    ASSERT_TRUE(withAlert);
    keep(*withAlert, "alert.png");
    // These are pixels: (20, 900) is the point (10, 450), below the rows and beside the alert's
    // box. Comparing with the first picture shows the dimming.
    Rgba before = rgbaAt(*img, 20, 900), after = rgbaAt(*withAlert, 20, 900);
    EXPECT_LT(after.r, before.r - 60) << "dimmed: " << before << " -> " << after;
    Rgba box = rgbaAt(*withAlert, 320, 560);
    EXPECT_GT(box.r, 200) << "the alert's light box in the middle " << box;
    Rect boxText = ink(*withAlert, Rect(40, 200, 240, 170), dark);
    EXPECT_FALSE(boxText.isEmpty());
}

TEST_F(ScreenRendererPageTest, TabBarShowsEachItemWithTheSelectedOneInItsOwnImage) {
    auto tabs = std::make_shared<TabBarController>();
    std::vector<std::shared_ptr<ViewController>> pages;
    // Each entry holds the title, the normal image and the image for the selected state.
    const char* names[][3] = {{"查询", "search1.png", "search_act.png"}, {"周边", "sur.png", "sur_act.png"},
                              {"收藏", "col.png", "col_act.png"}};
    for (auto& n : names) {
        auto page = std::make_shared<ViewController>();
        page->setTabBarItem(std::make_shared<TabBarItem>(n[0], Image::named(n[1]), Image::named(n[2])));
        pages.push_back(page);
    }
    tabs->setViewControllers(pages);
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    RunLoop::main().runUntilIdle();

    auto img = ScreenRenderer::renderKeyWindow();
    ASSERT_TRUE(img);
    keep(*img, "tabs.png");
    // Converting to a null view gives window coordinates. The window starts at 0,0, so they are
    // screen coordinates too.
    Rect bar = tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr);
    ASSERT_FALSE(bar.isEmpty());
    auto blue = [](const Rgba& c) { return c.b > 180 && c.r < 120 && c.a > 0; };
    // Red and blue close together mean a colour without a tint, and the range leaves out both
    // white and dark text.
    auto grey = [](const Rgba& c) { return std::abs(c.r - c.b) < 20 && c.r > 100 && c.r < 190; };
    // A bar 320 points wide gives each tab about 106.7.
    double third = bar.width() / 3;
    // The first tab is selected: its image is the blue one; the others are grey.
    EXPECT_FALSE(ink(*img, Rect(bar.x(), bar.y(), third, bar.height()), blue).isEmpty());
    // One search two thirds wide covers both unselected tabs.
    EXPECT_TRUE(ink(*img, Rect(bar.x() + third, bar.y(), 2 * third, bar.height()), blue).isEmpty());
    EXPECT_FALSE(ink(*img, Rect(bar.x() + 2 * third, bar.y(), third, bar.height()), grey).isEmpty());
    // Each title is drawn inside the bar.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ink(*img, Rect(bar.x() + i * third, bar.y(), third, bar.height()), [](const Rgba& c) {
                         // Blue has little red in it, so one limit serves the selected tab and the
                         // grey ones alike.
                         return c.r < 160;
                     }).isEmpty()) << "tab " << i;
}
