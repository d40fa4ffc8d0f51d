/*
 * Drives a single-threaded loop that takes queued tasks first, then due timers, then source
 * events, and sleeps in poll() when none is left. Other threads add tasks under m_mutex and write
 * to an eventfd if the loop is asleep; timers and sources have no lock and stay on the loop's
 * thread. run(), runUntil() and advance() repeat runUntilIdle() and differ in how they wait or
 * move the clock in between. The work is timed in real seconds and passed to record().
 */
#include "platform/core/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <unistd.h>

namespace platform {

double MonotonicClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Real steady time whichever clock is installed, so durations and deadlines advance even while a
// virtual clock stands still.
static double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Timer::fire() {
    if (!m_valid) return;
    // Disarming a one-shot timer drops the loop's reference, which may be the last; this one keeps
    // the object alive until the callback returns.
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

RunLoop::RunLoop() : m_clock(std::make_shared<MonotonicClock>()) {
    // If creation fails the descriptor is -1: wake() skips its write, poll() ignores the entry,
    // and a wait ends by timeout or by a source.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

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
    wake();
}

void RunLoop::wake() {
    // Only a loop asleep in poll() needs the write; a running one looks at its queue anyway.
    if (m_waiting.load() && m_wakeFd >= 0) {
        uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
}

// Only the pointer is kept, so a source must be removed before it is destroyed.
void RunLoop::addSource(PollSource* source) {
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}

void RunLoop::removeSource(PollSource* source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

bool RunLoop::waitForEvents(double seconds) {
    // Sources are not entered again from a task their own dispatch runs.
    auto sources = m_dispatching ? std::vector<PollSource*>() : m_sources;
    bool sleep = seconds > 0;
    // Set before the sources prepare and the queue is checked. A post() from another thread then
    // either has its task seen by that check, which makes the timeout 0, or finds the flag set and
    // ends poll() through the eventfd. Set later, a task could slip in between and wait out the
    // timeout.
    if (sleep) m_waiting.store(true);
    std::vector<pollfd> fds;
    fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    // Index of each source's first descriptor; entry 0 is the eventfd. If one source adds two and
    // the next adds one, starts is {1, 3} and they get entries 1-2 and 3.
    std::vector<size_t> starts;
    double timeout = seconds;
    for (auto* s : sources) {
        starts.push_back(fds.size());
        s->prepare(fds, timeout);
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_tasks.empty() || m_stopped) timeout = 0;
    }
    if (fds.size() > 1 || timeout > 0) {
        // Rounded up, so 0.0004 s waits 1 ms instead of becoming 0 and spinning until the timer is
        // due.
        int ms = timeout <= 0 ? 0 : int(std::min(std::ceil(timeout * 1000.0), 3600000.0));
        ::poll(fds.data(), fds.size(), ms);
    }
    if (sleep) m_waiting.store(false);
    if (fds[0].revents & POLLIN) {
        uint64_t count = 0;
        (void)!::read(m_wakeFd, &count, sizeof count);
    }
    if (sources.empty()) return false;
    double started = wallNow();
    bool did = false;
    m_dispatching = true;
    ++m_taskDepth;
    for (size_t i = 0; i < sources.size(); ++i) {
        // a source removed by an earlier one's dispatch is gone
        if (std::find(m_sources.begin(), m_sources.end(), sources[i]) == m_sources.end()) continue;
        size_t end = i + 1 < starts.size() ? starts[i + 1] : fds.size();
        // dispatch() stands left of the || so that it still runs after an earlier source reported
        // work.
        did = sources[i]->dispatch(fds.data() + starts[i], end - starts[i]) || did;
    }
    --m_taskDepth;
    m_dispatching = false;
    if (did) record(started, "events");
    return did;
}

std::shared_ptr<Timer> RunLoop::schedule(double seconds, bool repeats, Timer::Callback cb) {
    assertMainThread("a run loop timer");
    if (seconds < 0) seconds = 0;
    std::shared_ptr<Timer> t(new Timer(*this, seconds, repeats, std::move(cb)));
    t->m_fireTime = now() + seconds;
    arm(t);
    return t;
}

// disarm() rebuilds the map key from m_fireTime and m_seq, so neither may change while the timer
// is in the map.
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

void TaskTimes::add(double seconds) {
    if (!(seconds >= 0)) seconds = 0;
    // Buckets are logarithmic: 0.002 s is 2000 times kFloor, log10 gives 3.301, so it lands in
    // bucket 330, whose upper edge is about 2.04 ms.
    int i = seconds <= kFloor ? 0 : int(std::floor(std::log10(seconds / kFloor) * kPerDecade));
    m_buckets[size_t(std::clamp(i, 0, kBuckets - 1))]++;
    ++m_count;
    m_max = std::max(m_max, seconds);
}

// With 10 times and p = 0.95, 0.95 * 9 + 0.5 is 9.05, cut to 9, so the rank is 10, the longest.
double TaskTimes::percentile(double p) const {
    if (m_count == 0) return 0;
    // the rank of the percentile among the sorted times, as a sorted list would give it
    const uint64_t rank = uint64_t(std::clamp(p, 0.0, 1.0) * double(m_count - 1) + 0.5) + 1;
    uint64_t seen = 0;
    for (int i = 0; i < kBuckets; ++i) {
        seen += m_buckets[size_t(i)];
        if (seen >= rank) return std::min(m_max, kFloor * std::pow(10.0, double(i + 1) / kPerDecade));
    }
    return m_max;
}

void TaskTimes::clear() {
    m_buckets.fill(0);
    m_count = 0;
    m_max = 0;
}

void RunLoop::record(double started, const char* kind) {
    if (!m_record) return;
    const double seconds = wallNow() - started;
    m_taskTimes.add(seconds);
    if (m_slowest.size() >= kSlowestKept && seconds <= m_slowest.back().seconds) return;
    SlowTask slow{seconds, kind};
    if (m_describer) {
        std::string what = m_describer();
        if (!what.empty()) slow.what += ", " + what;
    }
    auto at = std::find_if(m_slowest.begin(), m_slowest.end(), [&](const SlowTask& t) { return t.seconds < seconds; });
    m_slowest.insert(at, std::move(slow));
    if (m_slowest.size() > kSlowestKept) m_slowest.pop_back();
}

void RunLoop::clearTaskTimes() {
    m_taskTimes.clear();
    m_slowest.clear();
}

void RunLoop::runAsTask(const std::function<void()>& fn) {
    double started = wallNow();
    ++m_taskDepth;
    fn();
    --m_taskDepth;
    record(started, "step");
}

bool RunLoop::runOneTask() {
    std::function<void()> task;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty()) return false;
        // Moved out and run after the lock is released, so the task can itself call post().
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    double started = wallNow();
    ++m_taskDepth;
    task();
    --m_taskDepth;
    record(started, "task");
    return true;
}

bool RunLoop::runOneDueTimer() {
    if (m_timers.empty()) return false;
    auto it = m_timers.begin();
    if (it->first.first > now()) return false;
    auto t = it->second;
    // Erased before m_fireTime changes, since that is part of the key.
    m_timers.erase(it);
    double started = wallNow();
    // With an interval of 1 s and a fire due at 10, running at 10.3 sets the next to 11; running
    // at 12.5 finds 11 already past and sets 13.5. An interval of 0 comes due 1 ms from now, so
    // runUntilIdle() can finish on a virtual clock.
    if (t->m_repeats) {
        // next fire time counts from the scheduled time, not from lateness
        t->m_fireTime = t->m_interval > 0 ? t->m_fireTime + t->m_interval : now() + 1e-3;
        // a late timer skips the fires it missed, as the platform's timers do
        if (t->m_interval > 0 && t->m_fireTime <= now()) t->m_fireTime = now() + t->m_interval;
        // Armed before the callback runs, so an invalidate() inside it finds the timer and removes
        // it.
        arm(t);
    } else {
        t->m_valid = false;
    }
    if (t->m_callback) {
        auto cb = t->m_callback;
        ++m_taskDepth;
        cb(*t);
        --m_taskDepth;
    }
    record(started, "timer");
    return true;
}

size_t RunLoop::runUntilIdle() {
    if (this == &main()) assertMainThread("the main run loop");
    size_t n = 0;
    for (;;) {
        if (runOneTask()) { ++n; continue; }
        if (runOneDueTimer()) { ++n; continue; }
        if (!m_sources.empty() && !m_dispatching && waitForEvents(0)) { ++n; continue; }
        break;
    }
    return n;
}

void RunLoop::advance(double seconds) {
    if (auto v = std::dynamic_pointer_cast<VirtualClock>(m_clock)) {
        double target = v->now() + seconds;
        runUntilIdle();
        for (;;) {
            // Steps from one fire time to the next, so callbacks see their own due time as now().
            // From 1000, advance(1) with a 0.4 s repeating timer stops at 1000.4 and 1000.8, then
            // sets 1001.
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
        // Virtual fire times cannot be compared with the real seconds poll() waits.
        if (!isVirtual()) {
            double next = nextTimerTime();
            if (next >= 0) wait = std::max(0.0, std::min(wait, next - now()));
        }
        waitForEvents(wait);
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
        waitForEvents(wait);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock that waitForEvents() holds for its check, so a stop just before the
        // sleep either zeroes the timeout or wakes poll().
        m_stopped = true;
    }
    wake();
}

void RunLoop::reset() {
    {
        std::lock_guard lock(m_mutex);
        // Dropped tasks are destroyed with the lock held, so the destructor of anything they
        // capture must not call post().
        m_tasks.clear();
    }
    auto timers = std::move(m_timers);
    m_timers.clear();
    // Handles still held elsewhere then report invalid, and their fire() does nothing.
    for (auto& [k, t] : timers) t->m_valid = false;
    clearTaskTimes();
}

}  // namespace platform
