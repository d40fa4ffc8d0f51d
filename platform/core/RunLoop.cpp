#include "platform/core/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace platform {

double MonotonicClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Timer::fire() {
    if (!m_valid) return;
    auto keep = shared_from_this();
    if (!m_repeats) m_loop.disarm(this), m_valid = false;
    if (m_callback) {
        auto cb = m_callback;  // the callback may invalidate and drop this timer
        cb(*this);
    }
}

void Timer::invalidate() {
    if (!m_valid) return;
    m_valid = false;
    m_loop.disarm(this);
    m_callback = nullptr;
}

bool isMainThread() {
    // The thread the process started on has the process's id as its thread id.
    thread_local const bool onMain = ::gettid() == ::getpid();
    return onMain;
}

#if QY_MAIN_THREAD_CHECKS
void assertMainThread(const char* what) {
    if (isMainThread()) return;
    std::fprintf(stderr, "%s touched off the main thread\n", what ? what : "main-loop state");
    std::abort();
}
#endif

RunLoop::RunLoop() : m_clock(std::make_shared<MonotonicClock>()) {}

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }

void RunLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_cv.notify_all();
}

std::shared_ptr<Timer> RunLoop::schedule(double seconds, bool repeats, Timer::Callback cb) {
    assertMainThread("a run loop timer");
    if (seconds < 0) seconds = 0;
    std::shared_ptr<Timer> t(new Timer(*this, seconds, repeats, std::move(cb)));
    t->m_fireTime = now() + seconds;
    arm(t);
    return t;
}

void RunLoop::arm(const std::shared_ptr<Timer>& t) {
    t->m_seq = ++m_seq;
    m_timers[{t->m_fireTime, t->m_seq}] = t;
}

void RunLoop::disarm(Timer* t) {
    m_timers.erase({t->m_fireTime, t->m_seq});
}

double RunLoop::nextTimerTime() const {
    if (m_timers.empty()) return -1;
    return m_timers.begin()->first.first;
}

void RunLoop::record(double started) {
    if (m_record) {
        if (m_durations.size() > 100000) m_durations.erase(m_durations.begin(), m_durations.begin() + 50000);
        m_durations.push_back(wallNow() - started);
    }
}

bool RunLoop::runOneTask() {
    std::function<void()> task;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty()) return false;
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    double started = wallNow();
    task();
    record(started);
    return true;
}

bool RunLoop::runOneDueTimer() {
    if (m_timers.empty()) return false;
    auto it = m_timers.begin();
    if (it->first.first > now()) return false;
    auto t = it->second;
    m_timers.erase(it);
    double started = wallNow();
    if (t->m_repeats) {
        // next fire time counts from the scheduled time, not from lateness
        t->m_fireTime = t->m_interval > 0 ? t->m_fireTime + t->m_interval : now() + 1e-3;
        // a late timer skips the fires it missed, as the platform's timers do
        if (t->m_interval > 0 && t->m_fireTime <= now()) t->m_fireTime = now() + t->m_interval;
        arm(t);
    } else {
        t->m_valid = false;
    }
    if (t->m_callback) {
        auto cb = t->m_callback;
        cb(*t);
    }
    record(started);
    return true;
}

size_t RunLoop::runUntilIdle() {
    if (this == &main()) assertMainThread("the main run loop");
    size_t n = 0;
    for (;;) {
        if (runOneTask()) { ++n; continue; }
        if (runOneDueTimer()) { ++n; continue; }
        break;
    }
    return n;
}

void RunLoop::advance(double seconds) {
    if (auto v = std::dynamic_pointer_cast<VirtualClock>(m_clock)) {
        double target = v->now() + seconds;
        runUntilIdle();
        for (;;) {
            double next = nextTimerTime();
            if (next < 0 || next > target) break;
            if (next > v->now()) v->set(next);
            runUntilIdle();
        }
        v->set(target);
        runUntilIdle();
        return;
    }
    double end = wallNow() + seconds;
    runUntil([&] { return wallNow() >= end; }, seconds + 1);
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realSeconds) {
    double deadline = wallNow() + realSeconds;
    for (;;) {
        runUntilIdle();
        if (pred()) return true;
        double left = deadline - wallNow();
        if (left <= 0) return pred();
        double wait = std::min(left, 0.05);
        if (!isVirtual()) {
            double next = nextTimerTime();
            if (next >= 0) wait = std::max(0.0, std::min(wait, next - now()));
        }
        std::unique_lock lock(m_mutex);
        if (m_tasks.empty())
            m_cv.wait_for(lock, std::chrono::duration<double>(wait));
    }
}

void RunLoop::run() {
    m_stopped = false;
    while (!m_stopped) {
        runUntilIdle();
        if (m_stopped) break;
        double wait = 0.1;
        double next = nextTimerTime();
        if (next >= 0) wait = std::max(0.0, std::min(wait, next - now()));
        std::unique_lock lock(m_mutex);
        if (m_tasks.empty() && !m_stopped)
            m_cv.wait_for(lock, std::chrono::duration<double>(wait));
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_cv.notify_all();
}

void RunLoop::reset() {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.clear();
    }
    auto timers = std::move(m_timers);
    m_timers.clear();
    for (auto& [k, t] : timers) t->m_valid = false;
    m_durations.clear();
}

}  // namespace platform
