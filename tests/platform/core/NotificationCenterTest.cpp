#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"

using namespace platform;

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center.reset(); }
    void TearDown() override { center.reset(); }
    NotificationCenter& center = NotificationCenter::defaultCenter();
};

TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderByName) {
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    std::vector<std::string> got;
    center.addObserver(b, "JXModuleLoginSuccess", [&](const Notification& n) {
        got.push_back("b:" + n.object["user"].text());
    });
    center.addObserver(a, "JXModuleLoginSuccess", [&](const Notification& n) {
        got.push_back("a:" + n.userInfo["k"].stringValue());
    });
    center.addObserver(a, "JXModuleLoginError", [&](const Notification&) { got.push_back("a:error"); });
    auto any = center.addObserver("", [&](const Notification& n) { got.push_back("any:" + n.name); });

    center.post("JXModuleLoginSuccess", Value::dictionary({{"user", "li"}}), Value::dictionary({{"k", 5}}));
    EXPECT_EQ(got, (std::vector<std::string>{"b:li", "a:5", "any:JXModuleLoginSuccess"}));
    got.clear();
    center.post("Other");
    EXPECT_EQ(got, (std::vector<std::string>{"any:Other"}));
}

TEST_F(NotificationCenterTest, GoneObserversAreDroppedAndRemovalWorksMidPost) {
    int calls = 0;
    auto page = std::make_shared<int>(0);
    center.addObserver(page, "N", [&](const Notification&) { ++calls; });
    auto token = center.addObserver("N", [&](const Notification&) { ++calls; });
    EXPECT_EQ(center.observerCount("N"), 2u);
    page.reset();  // the page went away without removing itself
    token.reset();
    center.post("N");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.observerCount(), 0u);

    // an observer that removes a later one during delivery: the later one is not called
    auto first = std::make_shared<int>(0), second = std::make_shared<int>(0);
    std::weak_ptr<const void> secondRef = second;
    center.addObserver(first, "N", [&](const Notification&) { ++calls; center.removeObserver(secondRef); });
    center.addObserver(second, "N", [&](const Notification&) { calls += 100; });
    center.post("N");
    EXPECT_EQ(calls, 1);

    // removal by name keeps the owner's other registrations
    center.addObserver(first, "M", [&](const Notification&) { calls += 10; });
    center.removeObserver(first, "N");
    center.post("N");
    center.post("M");
    EXPECT_EQ(calls, 11);
}

TEST_F(NotificationCenterTest, ObserverAddedDuringPostWaitsForTheNext) {
    auto owner = std::make_shared<int>(0);
    int late = 0;
    center.addObserver(owner, "N", [&](const Notification&) {
        center.addObserver(owner, "N", [&](const Notification&) { ++late; });
    });
    center.post("N");
    EXPECT_EQ(late, 0);
    center.post("N");
    EXPECT_EQ(late, 1);
}
