#pragma once
// A serial queue on a thread of its own, for work that must not run on the main loop (the
// search fields' suggestions). Jobs run one at a time in the order given; a job hands its
// result back with RunLoop::post, or through async(), which does so itself.
//
// What crosses threads: a job captures copies only (a Value copied with deepCopy(), texts,
// numbers), never a container the main loop goes on changing; its result comes back the same
// way. Destroying the queue finishes the job in hand and drops the rest.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/RunLoop.h"

namespace platform {

class WorkQueue {
public:
    explicit WorkQueue(std::string name = "work");
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Runs job on the queue's thread. Callable from any thread.
    void dispatch(std::function<void()> job);

    // Runs work on the queue, then done(result) on the loop (the main loop by default).
    template <class Result>
    void async(std::function<Result()> work, std::function<void(Result)> done, RunLoop* loop = nullptr) {
        RunLoop* target = loop ? loop : &RunLoop::main();
        dispatch([work = std::move(work), done = std::move(done), target]() mutable {
            Result r = work();
            target->post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
        });
    }

    // Blocks until every job given so far has run (tests). Not from a job of this queue, and
    // the queue is not destroyed from one of its jobs: either would wait for itself.
    void waitUntilIdle();
    const std::string& name() const { return m_name; }
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace platform
