#pragma once
// The main run loop: everything the app does runs here. Other threads (HTTP client, image
// cache, autocomplete queue) hand results in with post(), which is the only thread-safe call.
// What they hand over is copies (see Value.h): never a view, a page, or a container the main
// loop goes on using.
//
// Main-loop-only state (views, the reply cache, the notification centre, timers) checks with
// assertMainThread() that it is touched from the main thread. The check is on in debug and
// sanitizer builds (QY_MAIN_THREAD_CHECKS) and stops the program with what was touched.
//
// Time comes from a Clock: monotonic at run time, virtual in tests (advance() moves it and
// fires due timers in order of their fire time).

#include <array>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifndef QY_MAIN_THREAD_CHECKS
#ifdef NDEBUG
#define QY_MAIN_THREAD_CHECKS 0
#else
#define QY_MAIN_THREAD_CHECKS 1
#endif
#endif

namespace platform {

// The thread the process started on, where the main loop runs.
bool isMainThread();

#if QY_MAIN_THREAD_CHECKS
// Stops the program, naming what was touched, when called off the main thread.
void assertMainThread(const char* what);
#else
inline void assertMainThread(const char*) {}
#endif

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin.
    virtual double now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class MonotonicClock : public Clock {
public:
    double now() const override;
};

class VirtualClock : public Clock {
public:
    double now() const override { return m_now.load(std::memory_order_relaxed); }
    bool isVirtual() const override { return true; }
    void set(double t) { m_now.store(t, std::memory_order_relaxed); }
private:
    // atomic: the calendar clock may follow it and is read from other threads
    std::atomic<double> m_now{1000.0};
};

class RunLoop;

// Something besides tasks and timers the loop waits on (the HTTP client's sockets). Main
// thread only; prepare() and dispatch() run around each wait of the loop.
class PollSource {
public:
    virtual ~PollSource() = default;
    // Appends the descriptors to wait on and may shorten timeout (real seconds).
    virtual void prepare(std::vector<pollfd>& fds, double& timeout) = 0;
    // The same descriptors after the wait, revents filled in. Returns whether it did anything.
    virtual bool dispatch(const pollfd* fds, size_t count) = 0;
};

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;
    // Fires the callback now (as the platform's fire does); a one-shot timer is then invalid.
    void fire();
    void invalidate();
    bool isValid() const { return m_valid; }
    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    double fireTime() const { return m_fireTime; }

private:
    friend class RunLoop;
    Timer(RunLoop& loop, double interval, bool repeats, Callback cb)
        : m_loop(loop), m_interval(interval), m_repeats(repeats), m_callback(std::move(cb)) {}
    RunLoop& m_loop;
    double m_interval = 0;
    bool m_repeats = false;
    bool m_valid = true;
    double m_fireTime = 0;
    uint64_t m_seq = 0;
    Callback m_callback;
};

// Task durations kept in a fixed-size histogram, so a loop that runs for days holds the same
// few kilobytes: the count and the longest exactly, percentiles to within 2.5 % (the upper
// edge of the bucket holding them). From 1 µs up; shorter tasks count in the first bucket.
class TaskTimes {
public:
    void add(double seconds);
    size_t count() const { return m_count; }
    double max() const { return m_max; }
    double percentile(double p) const;
    void clear();

private:
    static constexpr double kFloor = 1e-6;
    static constexpr int kPerDecade = 100;   // bucket edges 10^(1/100) ≈ 2.3 % apart
    static constexpr int kBuckets = 8 * kPerDecade;  // up to 100 s
    std::array<uint64_t, kBuckets> m_buckets{};
    size_t m_count = 0;
    double m_max = 0;
};

class RunLoop {
public:
    // The process's main loop. Its clock is monotonic unless a test installs a virtual one.
    static RunLoop& main();

    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *m_clock; }
    double now() const { return m_clock->now(); }
    bool isVirtual() const { return m_clock->isVirtual(); }

    // Thread-safe: queue a task for the main loop.
    void post(std::function<void()> task);
    // Thread-safe: makes a waiting loop look at its sources again.
    void wake();

    // Main thread: sources stay registered until removed.
    void addSource(PollSource* source);
    void removeSource(PollSource* source);

    // Timers (main thread only). The loop keeps a scheduled timer until it is invalidated
    // (repeating) or has fired (one-shot).
    std::shared_ptr<Timer> schedule(double seconds, bool repeats, Timer::Callback cb);
    std::shared_ptr<Timer> after(double seconds, std::function<void()> cb) {
        return schedule(seconds, false, [cb = std::move(cb)](Timer&) { cb(); });
    }

    // Run queued tasks and timers already due, until nothing is left to do now.
    // Returns the number of tasks and timers run.
    size_t runUntilIdle();
    // Virtual clock: move time forward by seconds, firing due timers in order (and the
    // tasks they queue). On a real clock it runs the loop for that long.
    void advance(double seconds);
    // Run until pred() holds or realSeconds of wall time pass (waiting for other threads'
    // posts). Returns pred(). Used by tests waiting on the network.
    bool runUntil(const std::function<bool()>& pred, double realSeconds = 10.0);
    // Run until stop() (real clock).
    void run();
    void stop();
    // Time of the next due timer, or a negative number.
    double nextTimerTime() const;

    // Runs fn now, timed as one task of the loop (a test driver's or script's user actions).
    void runAsTask(const std::function<void()>& fn);

    // How long the loop's tasks took (the longest main-loop stall shows jank).
    const TaskTimes& taskTimes() const { return m_taskTimes; }
    void clearTaskTimes();
    void setRecordDurations(bool on) { m_record = on; }

    // The slowest tasks so far, longest first, with what they were: the kind ("task",
    // "timer", "events", "step") and what the describer said when the task ended (asked only
    // for a task that joins the slowest, so it costs nothing on the common path).
    struct SlowTask {
        double seconds = 0;
        std::string what;
    };
    static constexpr size_t kSlowestKept = 5;
    const std::vector<SlowTask>& slowestTasks() const { return m_slowest; }
    void setTaskDescriber(std::function<std::string()> describer) { m_describer = std::move(describer); }

    // Main thread: true while a task, a timer, a source's events or a runAsTask action runs.
    bool inTask() const { return m_taskDepth > 0; }

    // Drops all tasks and timers (between tests).
    void reset();

private:
    friend class Timer;
    RunLoop();
    bool runOneTask();
    bool runOneDueTimer();
    void arm(const std::shared_ptr<Timer>& t);
    void disarm(Timer* t);
    void record(double started, const char* kind);
    // Waits up to seconds for a task, a wake() or a source's event; runs the sources' events.
    bool waitForEvents(double seconds);

    std::shared_ptr<Clock> m_clock;
    mutable std::mutex m_mutex;
    int m_wakeFd = -1;                  // eventfd that post() and wake() write to
    std::atomic<bool> m_waiting{false};  // the loop is (about to be) asleep in poll()
    std::vector<PollSource*> m_sources;
    bool m_dispatching = false;
    std::deque<std::function<void()>> m_tasks;
    // keyed by (fire time, sequence) so equal times fire in scheduling order
    std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> m_timers;
    uint64_t m_seq = 0;
    bool m_stopped = false;
    bool m_record = true;
    TaskTimes m_taskTimes;
    std::vector<SlowTask> m_slowest;
    std::function<std::string()> m_describer;
    int m_taskDepth = 0;
};

}  // namespace platform
