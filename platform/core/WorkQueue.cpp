/*
 * Runs jobs one by one on a single thread. dispatch puts a job in the deque under m_mutex and
 * signals m_wake; run() takes it and signals m_idle after it ends, which waitUntilIdle waits for.
 */
#include "platform/core/WorkQueue.h"

namespace platform {

WorkQueue::WorkQueue(std::string name) : m_name(std::move(name)) { m_thread = std::thread([this] { run(); }); }

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void WorkQueue::dispatch(std::function<void()> job) {
    if (!job) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkQueue::waitUntilIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_stopping || (m_jobs.empty() && !m_busy); });
}

void WorkQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        // Run without the lock, so a job may itself call dispatch; m_busy keeps waitUntilIdle
        // blocked meanwhile, even with an empty deque.
        job();
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
    m_idle.notify_all();
}

}  // namespace platform
