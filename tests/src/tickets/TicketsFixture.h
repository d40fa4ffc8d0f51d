#pragma once
// The app past its splash, logged out, with the calendar fixed at a known "now" (the
// stand-in's orders and departures are placed relative to it), strict interface binding,
// and helpers to log in to the ticket service and to push pages.

#include <memory>
#include <string>

#include "account/LoginState.h"
#include "tests/harness/LoginSeed.h"
#include "platform/core/CalendarClock.h"
#include "platform/view/Bindings.h"
#include "tests/src/account/AccountFixture.h"

namespace qy::testing {

class TicketsTest : public AccountTest {
protected:
    void SetUp() override {
        platform::setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
        // 2026-12-17 08:00 local: departures 30 minutes and 2 hours ahead stay on the day.
        platform::CalendarClock::shared().setNow(*platform::CalendarClock::fromLocal(2026, 12, 17, 8, 0));
        AccountTest::SetUp();
    }
    void TearDown() override {
        AccountTest::TearDown();
        platform::CalendarClock::shared().useRealTime();
        platform::setBindingFaultHandler({});
    }

    // The ticket login state as a successful login leaves it.
    static void loginTickets(const std::string& userId) {
        auto info = platform::Value::dictionary();
        info.set("success", "1");
        info.set("userId", userId);
        seedTicketLogin(info);
    }

    template <class Page>
    std::shared_ptr<Page> push(std::shared_ptr<Page> page) {
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }

    // Waits for a toast with the text (the virtual clock stands still meanwhile).
    bool waitForToast(const std::string& text) {
        return waitFor([&] { return toast() == text; });
    }
    bool waitForAlert() {
        return waitFor([&] { return driver().hasAlert(); });
    }
};

}  // namespace qy::testing
