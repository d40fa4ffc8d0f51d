/*
 * Checks what happens between launch and the home screen: a splash page as window root, its
 * replacement by a navigation stack once a timer has run, and the picture decoded meanwhile. The
 * tests move the main run loop themselves, so a check can stand just before or just after the
 * swap. Two further tests leave the splash aside. One builds a small bundle and compares the
 * interface file chosen for several screens, the other plants files before launch and looks at
 * which survive it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppDelegate.h"
#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileIO.h"
#include "platform/core/DeviceProfile.h"
#include "platform/draw/Image.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Window.h"
#include "tests/harness/AppTest.h"
#include "ui/QyLang.h"

using namespace platform;

namespace {

class StartupTest : public qy::testing::AppTest {};

TEST_F(StartupTest, SplashFirstThenTheNavigationStackThreeSecondsLater) {
    launch(false);
    auto app = qy::sharedAppDelegate();
    ASSERT_TRUE(app);
    auto window = Window::keyWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->rootViewController()->className(), "ViewController");
    EXPECT_TRUE(app->isTimer());  // the immediate call only arms the swap
    EXPECT_TRUE(driver().findText("晴屿畅途")) << screen();

    // 2.9 and then 0.2 bracket the three seconds: at 2.9 the splash must still be the root, at 3.1
    // the stack must have taken its place.
    RunLoop::main().advance(2.9);
    EXPECT_EQ(window->rootViewController()->className(), "ViewController");
    RunLoop::main().advance(0.2);
    auto nav = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
    ASSERT_TRUE(nav) << screen();
    EXPECT_EQ(nav, app->navigationController());
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers()[0]->className(), "MainViewController");
    // With the timer gone there is nothing left to fire a second swap.
    EXPECT_FALSE(app->timer());

    // nothing replaces the root again, and background and foreground change nothing
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    RunLoop::main().advance(10);
    // Compares the object itself, so a fresh stack of the same class would fail too.
    EXPECT_EQ(window->rootViewController(), nav);
}

// During the splash a worker decodes the home background; the main loop goes on turning
// meanwhile, and the home then finds the picture ready.
TEST_F(StartupTest, TheSplashReadiesTheHomeBackgroundOffTheMainLoop) {
    // A picture decoded by an earlier test would pass the check below without any work done during
    // the splash, so the cache is emptied first.
    Image::clearNamedCache();
    qy::AppDelegate::setPreparesDuringSplash(true);
    launch(false);
    auto app = qy::sharedAppDelegate();
    ASSERT_TRUE(app);
    auto background = Image::named("main_bg.jpg");
    ASSERT_TRUE(background);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return app->splashPreparationDone(); }, 10.0));
    EXPECT_TRUE(background->isDecoded());
    // The buffer holds one element per pixel, hence width times height.
    EXPECT_EQ(background->pixels().size(), size_t(background->pixelWidth()) * size_t(background->pixelHeight()));

    RunLoop::main().advance(3.0);
    auto nav = std::dynamic_pointer_cast<NavigationController>(Window::keyWindow()->rootViewController());
    ASSERT_TRUE(nav) << screen();
    EXPECT_TRUE(driver().findText("公交查询")) << screen();
}

TEST_F(StartupTest, RetinaInterfaceFileOnlyOnTallScale2Screens) {
    namespace fs = std::filesystem;
    fs::path bundle = fs::path(home()) / "bundle";
    fs::create_directories(bundle / "ui");
    fs::copy(Bundle::main().rootPath() + "/Info.plist", bundle / "Info.plist");
    std::ofstream(bundle / "ui" / "PageA.json") << R"({"objects":[{"class":"UIView"}]})";
    std::ofstream(bundle / "ui" / "PageARetina.json") << R"({"objects":[{"class":"UIView"}]})";
    std::ofstream(bundle / "ui" / "PageB.json") << R"({"objects":[{"class":"UIView"}]})";
    Bundle::setMainRoot(bundle.string());

    struct Case { double height, scale; std::string nib, chosen; };
    // The Retina file needs a tall screen, a scale that cuts to 2, and a file of that name in the
    // bundle. 480 is too short, 3 is the wrong scale, and PageB has no Retina file, so its plain
    // name comes back.
    const Case cases[] = {
        {568, 2, "PageA", "PageARetina"},
        {480, 2, "PageA", "PageA"},
        {568, 3, "PageA", "PageA"},
        {736, 2.5, "PageA", "PageARetina"},  // cut to 2
        {568, 2, "PageB", "PageB"},
    };
    for (const auto& c : cases) {
        auto d = DeviceProfile::current();
        d.screenHeight = c.height;
        d.scale = c.scale;
        DeviceProfile::setCurrent(d);
        EXPECT_EQ(qy::QyLang::chooseNib(c.nib), c.chosen) << c.height << "@" << c.scale;
    }
    Bundle::setMainRoot("");
    EXPECT_FALSE(qy::QyLang::loadNib("PageA", "NoSuchPage"));
}

}  // namespace

namespace {

TEST_F(StartupTest, LaunchClearsTheTemporariesOfWritesAKillInterrupted) {
    const std::string leftover = platform::AppHome::documentsPath() + "/line.out.tmp-Ab12Cd";
    const std::string saved = platform::AppHome::documentsPath() + "/line.out";
    // Both files must exist before launch, because the clearing is part of it.
    ASSERT_TRUE(platform::FileIO::writeFileAtomically(leftover, std::string_view("half a list")));
    ASSERT_TRUE(platform::FileIO::writeFileAtomically(saved, std::string_view("[]")));
    launch(false);
    EXPECT_FALSE(platform::FileIO::exists(leftover));
    // The finished list next to it stays: only the name with the temporary ending is removed.
    EXPECT_TRUE(platform::FileIO::exists(saved));
}

}  // namespace
