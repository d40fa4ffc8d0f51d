#include "platform/core/SaveQueue.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"

namespace platform {

// The end-of-turn task. RunLoop::reset() may drop it unrun (between tests): its destructor then
// lets the next save post another, so pending saves are never stranded.
struct SaveTurn {
    SaveQueue* queue;
    uint64_t turn;
    bool ran = false;
    SaveTurn(SaveQueue* q, uint64_t t) : queue(q), turn(t) {}
    SaveTurn(const SaveTurn&) = delete;
    SaveTurn& operator=(const SaveTurn&) = delete;
    ~SaveTurn() {
        if (!ran) queue->turnDropped(turn);
    }
    void run() {
        ran = true;
        queue->endOfTurn();
    }
};

SaveQueue& SaveQueue::shared() {
    // Never destroyed: saves may still be handed over while statics go away at exit (the app
    // flushes at termination; see Application::terminate).
    static SaveQueue* queue = new SaveQueue();
    return *queue;
}

SaveQueue::SaveQueue() = default;
SaveQueue::~SaveQueue() = default;

bool SaveQueue::keep(const std::string& path, const Value& value, PropertyList::Format format) {
    return enqueue(path, value, Completion(), format);
}

bool SaveQueue::save(const std::string& path, const Value& value, Completion done, PropertyList::Format format) {
    // Nobody would hear of this write: refused, so that it cannot be written untold.
    if (!done) return false;
    return enqueue(path, value, std::move(done), format);
}

bool SaveQueue::enqueue(const std::string& path, const Value& value, Completion done, PropertyList::Format format) {
    assertMainThread("a save");
    if (path.empty() || !PropertyList::hasPropertyListForm(value)) return false;
    // Our own copy: the caller goes on changing its container, and the writer's thread reads
    // this one while readers copy it.
    Value mine = value.deepCopy();
    mine.makeReadOnly();
    uint64_t turn = 0;
    {
        std::lock_guard lock(m_mutex);
        Entry& entry = m_entries[path];
        entry.value = std::move(mine);
        entry.format = format;
        ++entry.seq;
        if (done) {
            entry.waiting.emplace_back(entry.seq, std::move(done));
        } else if (entry.waiting.empty()) {
            // Saved after a told save, a value holds that save's change: not this one.
            entry.untold = entry.value;
            entry.untoldFormat = format;
            entry.untoldSeq = entry.seq;
        }
        if (!m_turnScheduled) {
            m_turnScheduled = true;
            turn = ++m_turn;
        }
    }
    if (turn) {
        auto task = std::make_shared<SaveTurn>(this, turn);
        RunLoop::main().post([task] { task->run(); });
    }
    return true;
}

void SaveQueue::perform(std::function<bool()> write, std::function<void(bool)> done) {
    std::lock_guard lock(m_mutex);
    if (!m_writer) m_writer = std::make_unique<WorkQueue>("saves");
    // Counted until its outcome is told, so quiet waits see it; the count goes with the last
    // holder, also when RunLoop::reset() drops the posted outcome unrun (between tests).
    ++m_performing;
    auto counted = std::shared_ptr<void>(nullptr, [this](void*) { --m_performing; });
    m_writer->dispatch([counted, write = std::move(write), done = std::move(done)]() mutable {
        const bool ok = write();
        if (done) RunLoop::main().post([counted, done = std::move(done), ok] { done(ok); });
        // Nothing to tell: a loop waiting for quiet learns the write is over without a post.
        counted.reset();
        RunLoop::main().wake();
    });
}

std::optional<Value> SaveQueue::pendingValue(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(path);
    if (it == m_entries.end()) return std::nullopt;
    const Entry& entry = it->second;
    // Known not to be on disk: readers see what a restart would find.
    if (entry.failed && entry.seq == entry.handedSeq) return std::nullopt;
    return entry.value.deepCopy();
}

bool SaveQueue::hasPending() const {
    std::lock_guard lock(m_mutex);
    return !m_entries.empty();
}

bool SaveQueue::isWriting() const {
    std::lock_guard lock(m_mutex);
    if (m_turnScheduled || m_telling > 0 || m_performing > 0) return true;
    for (const auto& [path, entry] : m_entries)
        if (entry.seq > entry.handedSeq || entry.queued || (!entry.failed && entry.handedSeq > entry.writtenSeq)) return true;
    return false;
}

std::vector<std::string> SaveQueue::failedPaths() const {
    std::lock_guard lock(m_mutex);
    return {m_failedPaths.begin(), m_failedPaths.end()};
}

void SaveQueue::turnDropped(uint64_t turn) {
    std::lock_guard lock(m_mutex);
    if (m_turn == turn) m_turnScheduled = false;
}

void SaveQueue::endOfTurn() {
    std::lock_guard lock(m_mutex);
    m_turnScheduled = false;
    for (auto& [path, entry] : m_entries)
        if (entry.seq > entry.handedSeq) handOver(path, entry);
}

void SaveQueue::handOver(const std::string& path, Entry& entry) {
    entry.handed = entry.value;
    entry.handedFormat = entry.format;
    entry.handedSeq = entry.seq;
    entry.failed = false;
    if (entry.queued) return;  // the waiting job writes the newer value when it starts
    entry.queued = true;
    if (!m_writer) m_writer = std::make_unique<WorkQueue>("saves");
    m_writer->dispatch([this, path] { write(path); });
}

void SaveQueue::write(const std::string& path) {
    Value value;
    PropertyList::Format format;
    uint64_t seq;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end()) return;
        Entry& entry = it->second;
        entry.queued = false;
        value = std::move(entry.handed);
        entry.handed = Value();
        format = entry.handedFormat;
        seq = entry.handedSeq;
    }
    const bool ok = PropertyList::write(path, value, format);
    std::vector<Completion> told;
    bool keptUntold = false;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end()) return;
        Entry& entry = it->second;
        // A write settles the saves up to its own: on disk; or, when it was the newest value,
        // not written (an older value's failure matters not: a newer one is on its way).
        const bool settles = ok || seq == entry.seq;
        auto& waiting = entry.waiting;
        if (settles) {
            auto settled = std::stable_partition(waiting.begin(), waiting.end(),
                                                 [seq](const auto& w) { return w.first > seq; });
            for (auto w = settled; w != waiting.end(); ++w) told.push_back(std::move(w->second));
            waiting.erase(settled, waiting.end());
        }
        if (!told.empty()) ++m_telling;  // before the entry may go: quiet waits see it
        if (ok) {
            m_failedPaths.erase(path);
            entry.writtenSeq = std::max(entry.writtenSeq, seq);
            if (entry.untoldSeq <= seq) {
                entry.untoldSeq = 0;
                entry.untold = Value();
            }
            // On disk and nothing newer: readers go to the file again.
            if (entry.writtenSeq == entry.seq && !entry.queued) m_entries.erase(it);
        } else {
            m_failedPaths.insert(path);
            // Once a caller has been told, what follows is its choice; otherwise the value is
            // kept for a retry.
            if (settles && !told.empty() && entry.untoldSeq > 0) {
                // The told value is its caller's; an earlier save nobody was told about is
                // still owed its retry (it is older than the failed value, never older than
                // the file).
                entry.value = entry.untold;
                entry.format = entry.untoldFormat;
                keptUntold = true;
            }
            if ((settles && told.empty()) || keptUntold) entry.failed = true;
            else if (settles) m_entries.erase(it);
        }
    }
    if (!ok) {
        const std::string what = "could not write " + path + (told.empty() || keptUntold ? "; kept for the next save" : "");
        RunLoop::main().post([what] { Log::debug("save", what); });
    }
    if (!told.empty()) {
        auto completions = std::make_shared<std::vector<Completion>>(std::move(told));
        RunLoop::main().post([completions, ok] {
            for (auto& done : *completions) done(ok);
        });
        --m_telling;
    } else {
        // A loop waiting for quiet learns the write is over without a post.
        RunLoop::main().wake();
    }
}

bool SaveQueue::flush() {
    assertMainThread("a save flush");
    {
        std::lock_guard lock(m_mutex);
        m_failedPaths.clear();
        for (auto& [path, entry] : m_entries)
            if (entry.seq > entry.handedSeq || entry.failed) handOver(path, entry);
        if (!m_writer) return m_entries.empty();
    }
    m_writer->waitUntilIdle();
    std::lock_guard lock(m_mutex);
    // A failure already told to its caller leaves nothing pending, but it is not on disk either.
    return m_entries.empty() && m_failedPaths.empty();
}

bool SaveQueue::flush(const std::string& path) {
    assertMainThread("a save flush");
    {
        std::lock_guard lock(m_mutex);
        m_failedPaths.erase(path);
        auto it = m_entries.find(path);
        if (it == m_entries.end()) return true;
        if (it->second.seq > it->second.handedSeq || it->second.failed) handOver(path, it->second);
    }
    if (m_writer) m_writer->waitUntilIdle();
    std::lock_guard lock(m_mutex);
    return m_entries.find(path) == m_entries.end() && !m_failedPaths.count(path);
}

void SaveQueue::reset() {
    assertMainThread("the save queue");
    if (m_writer) m_writer->waitUntilIdle();
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_failedPaths.clear();
}

}  // namespace platform
