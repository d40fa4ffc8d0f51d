#pragma once
// The fixture of tests that run the app headless: a temporary home (Documents, defaults,
// credential store), the virtual clock, the default device, and the stand-in services on a
// free loopback port, with every address setting pointed at it. One stand-in serves the
// whole test program; its requests, faults and data are reset for each test. Binding is
// strict: an interface file naming an outlet, action or class its owner or the registry
// lacks, or a view of the wrong type for its outlet, fails the test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/view/Bindings.h"
#include "platform/view/Driver.h"
#include "standin/StandinServer.h"

namespace qy::testing {

class AppTest : public ::testing::Test {
public:
    // Transfers started from now on give up after `seconds` (0: after the app's own time-outs
    // again); the test's end ends it. A test of a time-out holds the reply and waits this
    // out, not the app's ten seconds.
    static void limitTimeouts(double seconds = 0.5);

protected:
    void SetUp() override;
    void TearDown() override;

    static standin::StandinServer& standin();
    platform::Driver& driver() { return m_driver; }
    const std::string& home() const { return m_home; }

    // Runs the launch sequence (splash), then lets the 3-second swap happen when asked.
    void launch(bool pastSplash = true);
    // Runs the loop until pred holds, giving the network real time.
    bool waitFor(const std::function<bool()>& pred, double seconds = 10.0);
    // Waits until the stand-in has recorded n requests for an action (or in all for "").
    bool waitForRequests(const std::string& action, size_t n, double seconds = 10.0);
    // Waits until n requests of an action ("" for any) sit in a stand-in hold.
    bool waitForHeld(const std::string& action, size_t n = 1, double seconds = 10.0);
    // Runs the loop until no transfer runs or waits and no cached ask is out, and what their
    // replies set off has run: every reply to what was sent so far has been handled.
    bool waitForQuiet(double seconds = 10.0);
    // Leaves the client with several kept connections to the stand-in (queries that answered):
    // a post that is not sent once would be sent again on each of them when its own drops.
    bool keepConnections();
    // Waits until the screen shows the text.
    bool waitForText(const std::string& text, double seconds = 10.0);
    std::string screen() const { return m_driver.screenText(); }
    // Takes a page the test lets go of here off its navigation stack (no animation) and lets
    // `seconds` pass: true when the page was freed, or is held only for the outcome of its
    // commits still out (the app keeps it for that), so nothing but the app decided its life.
    bool popAndFree(std::shared_ptr<platform::ViewController> page, double seconds = 1.0);

    // The toast's text while one shows, else "".
    static std::string toast();
    // The busy indicator is up: in a window and not on its way out (a hide's fade has begun).
    static bool busyShown();

private:
    std::string m_home;
    platform::Driver m_driver;
    platform::BindingFaultHandler m_lenientBinding;
};

// Resets the process-wide state a test may have touched (windows, caches, defaults, clock).
void resetAppState(const std::string& home);

}  // namespace qy::testing
