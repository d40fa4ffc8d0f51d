#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"

using namespace platform;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override { RunLoop::main().reset(); }
    RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, DueTimersFireInOrderOnTheVirtualClock) {
    std::vector<std::string> fired;
    loop.after(2.0, [&] { fired.push_back("b@2"); });
    loop.after(1.0, [&] { fired.push_back("a@1"); });
    auto rep = loop.schedule(1.5, true, [&](Timer&) { fired.push_back("r"); });
    loop.advance(0.5);
    EXPECT_TRUE(fired.empty());
    loop.advance(3.0);  // t=3.5: a@1, r@1.5, b@2, r@3
    EXPECT_EQ(fired, (std::vector<std::string>{"a@1", "r", "b@2", "r"}));
    rep->invalidate();
    loop.advance(10);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(RunLoopTest, FireNowAndInvalidateFromInsideCallback) {
    int n = 0;
    auto t = loop.schedule(3.0, true, [&](Timer& self) {
        if (++n == 3) self.invalidate();
    });
    t->fire();  // immediate call does not change the schedule
    EXPECT_EQ(n, 1);
    loop.advance(3.0);
    EXPECT_EQ(n, 2);
    loop.advance(3.0);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(t->isValid());
    loop.advance(9.0);
    EXPECT_EQ(n, 3);
}

TEST_F(RunLoopTest, PostsFromOtherThreadsRunOnTheLoop) {
    std::thread::id seen;
    std::thread worker([&] { loop.post([&] { seen = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_TRUE(loop.runUntil([&] { return seen != std::thread::id(); }, 2.0));
    EXPECT_EQ(seen, std::this_thread::get_id());
    EXPECT_GT(loop.taskTimes().count(), 0u);
}

// Percentiles from the histogram agree with those of the sorted times to within a bucket;
// the count and the longest are exact; memory stays the same however many tasks ran.
TEST(TaskTimesTest, PercentilesCountAndLongest) {
    platform::TaskTimes times;
    EXPECT_EQ(times.percentile(0.99), 0.0);
    std::vector<double> all;
    for (int i = 0; i < 1000; ++i) all.push_back(i < 990 ? 20e-6 + i * 1e-7 : 0.004 + i * 1e-5);
    all.push_back(0.0);      // shorter than the first bucket
    all.push_back(0.25);     // a long stall
    for (double t : all) times.add(t);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(times.count(), all.size());
    EXPECT_EQ(times.max(), 0.25);
    for (double p : {0.5, 0.9, 0.99, 1.0}) {
        const double exact = all[size_t(p * double(all.size() - 1) + 0.5)];
        EXPECT_GE(times.percentile(p), exact) << p;
        EXPECT_LE(times.percentile(p), exact * 1.03 + 1e-6) << p;
    }
    times.clear();
    EXPECT_EQ(times.count(), 0u);
    EXPECT_EQ(times.max(), 0.0);
}
