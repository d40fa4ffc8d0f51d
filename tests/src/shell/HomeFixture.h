#pragma once
// The app launched past its splash onto the home screen, logged out, with helpers to reach
// its tiles, wait for its start-up replies and read what a person sees.

#include <memory>
#include <string>

#include "account/LoginState.h"
#include "app/AppDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/view/AlertView.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/Button.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "shell/MainViewController.h"
#include "tests/harness/AppTest.h"
#include "tests/harness/LoginSeed.h"

namespace qy::testing {

class HomeTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        resetLoginState();
    }
    void TearDown() override {
        standin().setRequestObserver({});
        resetLoginState();
        AppTest::TearDown();
    }

    // Launches, lets the 3-second splash pass, and waits until the home screen's notice
    // count and version check have been answered.
    std::shared_ptr<MainViewController> launchHome() {
        launch();
        auto page = home();
        if (!page) return nullptr;
        waitForRequests("common/getNoticeNum", 1);
        waitForRequests("check_update.jsp", 1);
        settleNetwork();
        return page;
    }

    // Waits until no transfer is out, then runs what their replies queued on the loop.
    void settleNetwork() {
        auto& client = platform::HttpClient::shared();
        waitFor([&] { return client.activeTransfers() == 0 && client.queuedTransfers() == 0; });
        // a transfer's completion is queued on the loop by the time it counts as done
        driver().runUntilIdle();
    }

    std::shared_ptr<platform::NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<platform::ViewController> top() const { return nav() ? nav()->topViewController() : nullptr; }
    std::shared_ptr<MainViewController> home() const {
        auto n = nav();
        if (!n || n->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<MainViewController>(n->viewControllers().front());
    }

    // Back to the home screen, as the back buttons would take a person there.
    void popToHome() {
        nav()->popToRootViewController(true);
        driver().advance(1.0);
    }

    // Swipes the tile grid to page 0 or 1.
    void showGridPage(int page) {
        auto grid = home()->gridScroll();
        ASSERT_TRUE(driver().scroll(grid, platform::Point{page * grid->bounds().width(), 0}));
        driver().advance(1.0);
    }

    // Taps a tile as a person would: swipes to its page first.
    void tapTile(int tag) {
        showGridPage((tag % 6) / 3);
        ASSERT_TRUE(driver().tap(home()->tile(tag))) << screen();
        driver().advance(1.0);
    }

    std::shared_ptr<platform::Button> rightButton() {
        auto item = home()->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<platform::Button>(item->customView()) : nullptr;
    }
    std::string rightButtonImage() {
        auto button = rightButton();
        auto image = button ? button->currentImage() : nullptr;
        return image ? image->name : std::string();
    }

    // The toast on screen now ("" when none).
    std::string site() const { return standin().baseUrl(); }
};

}  // namespace qy::testing
