#pragma once
// Property-list saves off the main loop. save() keeps a private copy of the value and marks
// its path pending; at the end of the loop turn (one task posted per turn) the newest value of
// each pending path goes to one serial work queue, which serialises it and writes it
// atomically with fsync. Several saves of a path in a turn are written once, and writes of a
// path keep their order: a job takes the newest value handed over when it starts, so an older
// value never lands after a newer one.
//
// Until a save is on disk, PropertyList::read of its path answers the saved value, so readers
// see what was saved. A write that fails is logged, and readers go back to the file (what a
// restart would find). A save (always made with a completion) learns its outcome on the main
// loop: true once that value (or a newer one of the path) is on disk, false when its write
// failed; a failure told this way is the caller's to undo and is not retried. A failed keep()
// is tried again at the next save or flush of that path; a later save of the path whose
// failure is told does not drop it: the newest value kept before that save is what is kept
// then (never one that holds the change the caller was told was not written). flush() writes
// everything pending and waits (app termination, synchronize(), tests that read files back).
//
// save(), flush() and reset() belong to the main thread; pendingValue() may be called from any.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"

namespace platform {

class WorkQueue;

class SaveQueue {
public:
    static SaveQueue& shared();

    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Runs on the main loop with the outcome of one save's write.
    using Completion = std::function<void(bool written)>;

    // A save a person caused (a choice, a deletion, a login kept for the next start): it cannot
    // be made without a completion, so whoever made it hears whether it was written. True when
    // the save is accepted: a path, a value with a property-list form (a none anywhere inside
    // has none) and a completion. Accepted is not written: that is what the completion tells. A
    // refused save changes nothing and its completion is never called.
    bool save(const std::string& path, const Value& value, Completion done,
              PropertyList::Format format = PropertyList::Format::Xml);
    // State the app keeps on its own, which nobody waits on (preferences it sets itself, search
    // histories): a failed write is kept and tried again at the next save or flush of the path.
    bool keep(const std::string& path, const Value& value, PropertyList::Format format = PropertyList::Format::Xml);

    // Runs a write of another kind (a file that is no property list: the credential store, a
    // small text file) on the writer, after the saves handed over so far and before any handed
    // over later; then done(ok) on the main loop. Callable from any thread; flush() waits for it.
    void perform(std::function<bool()> write, std::function<void(bool)> done = {});

    // The value saved for the path and not yet on disk (a copy), or none; none too once its
    // write has failed.
    std::optional<Value> pendingValue(const std::string& path) const;
    bool hasPending() const;
    // True while a save waits for its write or its completion is on its way to the main loop
    // (a failed save kept for a retry does not count): what a "wait until quiet" waits for.
    bool isWriting() const;
    // The paths whose last write failed, since the start of the last flush() (those that made
    // it answer false).
    std::vector<std::string> failedPaths() const;

    // Writes what is pending (all of it, or that path) now and waits. True when it is all on
    // disk and none of the writes it waited for failed.
    bool flush();
    bool flush(const std::string& path);

    // Tests: waits for the writes already handed over, drops what is still pending (and the
    // completions still waiting).
    void reset();

private:
    struct Entry {
        Value value;       // newest saved, read-only
        PropertyList::Format format = PropertyList::Format::Xml;
        uint64_t seq = 0;        // bumped at each save
        uint64_t handedSeq = 0;  // newest handed to the writer
        uint64_t writtenSeq = 0; // newest on disk
        bool queued = false;     // a write job for this path waits on the queue
        bool failed = false;     // the newest handed value could not be written
        Value handed;            // what that job will write
        PropertyList::Format handedFormat = PropertyList::Format::Xml;
        std::vector<std::pair<uint64_t, Completion>> waiting;  // (seq saved, completion)
        // The newest value saved without a completion while none waited, not yet on disk
        // (untoldSeq 0: none): what is kept for a retry when a told save fails.
        Value untold;
        PropertyList::Format untoldFormat = PropertyList::Format::Xml;
        uint64_t untoldSeq = 0;
    };
    friend struct SaveTurn;

    SaveQueue();  // the one shared queue only: the end-of-turn task points at it
    ~SaveQueue();

    bool enqueue(const std::string& path, const Value& value, Completion done, PropertyList::Format format);
    void endOfTurn();
    // m_mutex held: hands the entry's newest value over and queues a job unless one waits.
    void handOver(const std::string& path, Entry& entry);
    void write(const std::string& path);
    void turnDropped(uint64_t turn);

    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
    bool m_turnScheduled = false;
    uint64_t m_turn = 0;
    std::set<std::string> m_failedPaths;
    std::atomic<int> m_telling{0};  // completions being posted to the main loop
    std::atomic<int> m_performing{0};  // perform() jobs not yet told
    std::unique_ptr<WorkQueue> m_writer;
};

}  // namespace platform
