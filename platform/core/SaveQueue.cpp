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

bool SaveQueue::save(const std::string& path, const Value& value, PropertyList::Format format) {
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

std::optional<Value> SaveQueue::pendingValue(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(path);
    if (it == m_entries.end()) return std::nullopt;
    return it->second.value.deepCopy();
}

bool SaveQueue::hasPending() const {
    std::lock_guard lock(m_mutex);
    return !m_entries.empty();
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
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end()) return;
        Entry& entry = it->second;
        if (ok) {
            entry.writtenSeq = std::max(entry.writtenSeq, seq);
            // On disk and nothing newer: readers go to the file again.
            if (entry.writtenSeq == entry.seq && !entry.queued) m_entries.erase(it);
            return;
        }
        // Only the newest value's failure matters: a newer one is already on its way.
        if (seq == entry.seq) entry.failed = true;
    }
    RunLoop::main().post([path] { Log::debug("save", "could not write " + path + "; kept for the next save"); });
}

bool SaveQueue::flush() {
    assertMainThread("a save flush");
    {
        std::lock_guard lock(m_mutex);
        for (auto& [path, entry] : m_entries)
            if (entry.seq > entry.handedSeq || entry.failed) handOver(path, entry);
        if (!m_writer) return m_entries.empty();
    }
    m_writer->waitUntilIdle();
    std::lock_guard lock(m_mutex);
    return m_entries.empty();
}

bool SaveQueue::flush(const std::string& path) {
    assertMainThread("a save flush");
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end()) return true;
        if (it->second.seq > it->second.handedSeq || it->second.failed) handOver(path, it->second);
    }
    if (m_writer) m_writer->waitUntilIdle();
    std::lock_guard lock(m_mutex);
    return m_entries.find(path) == m_entries.end();
}

void SaveQueue::reset() {
    assertMainThread("the save queue");
    if (m_writer) m_writer->waitUntilIdle();
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace platform
