#pragma once
// Shared helpers of the bus tests: station and bus records, a launched app with a page
// pushed on its navigation stack, and strict interface-file bindings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Bindings.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ViewController.h"
#include "tests/harness/AppTest.h"
#include "ui/ToastView.h"

namespace qy::bustest {

using platform::Value;

inline Value station(const std::string& id, const std::string& name, int sn) {
    return Value::dictionary({{"busStationId", id}, {"busStationName", name}, {"sn", std::to_string(sn)}});
}

// Stations "s1".."sN" named "站1".."站N".
inline Value stations(int n) {
    auto list = Value::array();
    for (int i = 1; i <= n; ++i) list.append(station("s" + std::to_string(i), "站" + std::to_string(i), i));
    return list;
}

inline Value bus(int sn, const std::string& outstate, const std::string& stationId = {}) {
    return Value::dictionary({{"busStationId", stationId.empty() ? "s" + std::to_string(sn) : stationId},
                              {"voiceSn", std::to_string(sn)},
                              {"outstate", outstate}});
}

class BusPageTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_previous = platform::setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
    }
    void TearDown() override {
        platform::setBindingFaultHandler(m_previous);
        AppTest::TearDown();
    }
    void push(const std::shared_ptr<platform::ViewController>& page) {
        if (!driver().frontNavigationController()) launch();
        auto nav = driver().frontNavigationController();
        ASSERT_NE(nav, nullptr);
        nav->pushViewController(page, false);
        platform::RunLoop::main().runUntilIdle();
    }
    // No transfer running or waiting: every reply asked for so far has been delivered.
    bool idle(double seconds = 10) {
        return waitFor([] { return platform::HttpClient::shared().activeTransfers() == 0 &&
                                   platform::HttpClient::shared().queuedTransfers() == 0; },
                       seconds);
    }
    static void hideToast() {
        if (auto t = ToastView::me()) t->hidden();
    }

private:
    platform::BindingFaultHandler m_previous;
};

}  // namespace qy::bustest
