#pragma once
// The app started past its splash, logged out, with helpers to open the account pages on
// the one navigation stack and to read what a person sees of them.

#include <memory>
#include <ostream>
#include <string>

#include "account/LoginState.h"
#include "app/AppDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "tests/harness/AppTest.h"
#include "tests/harness/LoginSeed.h"
#include "ui/ToastView.h"

namespace platform {
// Values print as their text form in failure messages.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.description(); }
}  // namespace platform

namespace qy::testing {

class AccountTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // the one toast outlives a test whose clock stopped mid-fade
        ToastView::me()->hidden();
        resetLoginState();
        launch();
    }
    void TearDown() override {
        resetLoginState();
        AppTest::TearDown();
    }

    std::shared_ptr<platform::NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<platform::ViewController> top() const { return nav()->topViewController(); }

    // Pushes a page made by class name, as the home screen does, and lets the push finish.
    template <class Page>
    std::shared_ptr<Page> open(const std::string& className) {
        auto page = std::dynamic_pointer_cast<Page>(platform::ClassRegistry::shared().createViewController(className));
        if (!page) return nullptr;
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }

    // The toast on screen now ("" when none).
    // Lets every toast and animation run out.
    void settle() { driver().advance(6.0); }
};

}  // namespace qy::testing
