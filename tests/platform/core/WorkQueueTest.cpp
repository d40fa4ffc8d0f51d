// The serial work queue: jobs in order, one at a time, off the main thread; results back on
// the main loop; what happens to jobs left when the queue goes. Also the main-thread check.
// These tests run under ThreadSanitizer too (scripts/build tsan).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/core/WorkQueue.h"

using namespace platform;

namespace {

class WorkQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override { RunLoop::main().reset(); }
};

TEST_F(WorkQueueTest, JobsRunOneAtATimeInTheOrderGivenOffTheMainThread) {
    WorkQueue queue("suggest");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<bool> offMain{true};
    // from two threads at once: each thread's jobs keep their order
    auto give = [&](int first) {
        for (int i = first; i < first + 50; ++i) {
            queue.dispatch([&, i] {
                mostAtOnce = std::max(mostAtOnce.load(), ++running);
                if (isMainThread() || !queue.isCurrent()) offMain = false;
                {
                    std::lock_guard lock(mutex);
                    order.push_back(i);
                }
                --running;
            });
        }
    };
    std::thread other(give, 1000);
    give(0);
    other.join();
    queue.waitUntilIdle();

    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_TRUE(offMain.load());
    EXPECT_FALSE(queue.isCurrent());
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 100u);
    int lastLow = -1, lastHigh = 999;
    for (int i : order) {
        int& last = i < 1000 ? lastLow : lastHigh;
        EXPECT_GT(i, last);
        last = i;
    }
}

TEST_F(WorkQueueTest, ResultsComeBackOnTheMainLoopInOrder) {
    WorkQueue queue;
    std::vector<std::string> got;
    const Value rows = Value::fromJson(R"(["晴屿汽车站", "晴屿大学", "东港码头"])");
    for (const char* prefix : {"晴屿", "东", "无"}) {
        // the job gets its own copy of the rows; the result is a new list
        queue.async<Value>(
            [rows = rows.deepCopy(), prefix = std::string(prefix)] {
                Value found = Value::array();
                for (const auto& r : rows.items()) {
                    if (r.text().starts_with(prefix)) found.append(r);
                }
                return found;
            },
            [&got](Value found) {
                EXPECT_TRUE(isMainThread());
                got.push_back(std::to_string(found.count()));
            });
    }
    EXPECT_TRUE(got.empty()) << "never inside the asking call";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return got.size() == 3; }, 5.0));
    EXPECT_EQ(got, (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(WorkQueueTest, GoingAwayFinishesTheJobInHandAndDropsTheRest) {
    // The job in hand goes on until the queue drops the waiting jobs: the last of them lets
    // it go when it is destroyed. So the queue must drop the rest while the job in hand still
    // runs, and then wait for it, in that order, however the threads are scheduled.
    struct LetsGo {
        explicit LetsGo(std::atomic<bool>& r) : release(r) {}
        ~LetsGo() { release = true; }
        std::atomic<bool>& release;
    };
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    {
        WorkQueue queue;
        queue.dispatch([&] {
            started = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
        for (int i = 0; i < 5; ++i) queue.dispatch([&] { ++ran; });
        queue.dispatch([&ran, letsGo = std::make_shared<LetsGo>(release)] { ++ran; });
        while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(release.load()) << "nothing dropped yet";
    }  // drops the waiting jobs, then waits for the job in hand
    EXPECT_TRUE(release.load());
    EXPECT_EQ(ran.load(), 1) << "only the job in hand ran, to its end";
}

TEST_F(WorkQueueTest, AJobMayGiveTheQueueMoreWork) {
    WorkQueue queue;
    std::atomic<int> depth{0};
    std::function<void()> job = [&] {
        if (++depth < 10) queue.dispatch(job);
    };
    queue.dispatch(job);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return depth.load() == 10; }, 5.0));
    queue.waitUntilIdle();
    EXPECT_EQ(depth.load(), 10);
}

TEST(MainThread, TheThreadTheProcessStartedOnIsTheMainThread) {
    EXPECT_TRUE(isMainThread());
    bool onOther = true;
    std::thread([&] { onOther = isMainThread(); }).join();
    EXPECT_FALSE(onOther);
    assertMainThread("nothing");  // on the main thread: no effect
}

#if QY_MAIN_THREAD_CHECKS
TEST(MainThreadDeathTest, MainLoopStateTouchedFromAnotherThreadStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { NotificationCenter::defaultCenter().post("x", Value(), Value()); }).join(),
                 "notification centre touched off the main thread");
    EXPECT_DEATH(std::thread([] { RunLoop::main().after(1, [] {}); }).join(), "timer touched off the main thread");
}
#endif

}  // namespace
