// Saves off the main loop: coalesced within a loop turn, written in order on the queue's
// thread, read back before they reach the disk, kept and retried when a write fails, all
// written at the app's end. These tests run under ThreadSanitizer too (scripts/build tsan).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "TempHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/view/Application.h"

namespace platform {
// Values print as text in failures.
[[maybe_unused]] static void PrintTo(const Value& v, std::ostream* os) { *os << v.description(); }
}  // namespace platform

using namespace platform;

namespace {

// Watches the atomic writes through FileIO's failure hook, which runs on the writing thread:
// counts writes that reached their rename per path, holds a path's writes at a gate, fails a chosen step.
class WriteWatch {
public:
    WriteWatch() {
        FileIO::setFailureHook([this](FileIO::Step step, const std::string& path) { return onStep(step, path); });
    }
    ~WriteWatch() {
        open();
        FileIO::setFailureHook(nullptr);
    }

    int writes(const std::string& path) {
        std::lock_guard lock(m_mutex);
        return m_writes[path];
    }
    bool onMainThread() {
        std::lock_guard lock(m_mutex);
        return m_onMain;
    }
    // Waits (real time) until the path has been written n times.
    bool waitForWrites(const std::string& path, int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_writes[path] >= n; });
    }
    // Writes of the path stop before they start until open().
    void hold(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_held.insert(path);
    }
    bool waitUntilHeld() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting > 0; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        m_changed.notify_all();
    }
    void failAt(std::optional<FileIO::Step> step) {
        std::lock_guard lock(m_mutex);
        m_failAt = step;
    }

private:
    bool onStep(FileIO::Step step, const std::string& path) {
        std::unique_lock lock(m_mutex);
        if (isMainThread()) m_onMain = true;
        if (step == FileIO::Step::Create && m_held.count(path)) {
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_held.count(path); });
            --m_waiting;
        }
        if (m_failAt && *m_failAt == step) return true;
        if (step == FileIO::Step::Rename) {
            ++m_writes[path];
            m_changed.notify_all();
        }
        return false;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, int> m_writes;
    std::set<std::string> m_held;
    int m_waiting = 0;
    std::optional<FileIO::Step> m_failAt;
    bool m_onMain = false;
};

class SaveQueueTest : public coretest::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override {
        m_watch.reset();
        TempHomeTest::TearDown();
        RunLoop::main().reset();
    }
    WriteWatch& watch() {
        if (!m_watch) m_watch = std::make_unique<WriteWatch>();
        return *m_watch;
    }
    // The file's contents now, whatever is saved but not yet written.
    static Value onDisk(const std::string& path) {
        auto bytes = FileIO::readFile(path);
        return bytes ? PropertyList::parse(*bytes) : Value();
    }
    static void endTurn() { RunLoop::main().runUntilIdle(); }
    static SaveQueue& saves() { return SaveQueue::shared(); }

    std::unique_ptr<WriteWatch> m_watch;
};

TEST_F(SaveQueueTest, SavesOfATurnAreWrittenOnceEachWithTheLastValueOffTheMainThread) {
    const std::string a = path("a.plist"), b = path("b.plist");
    auto& w = watch();
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(saves().keep(a, Value::array({i})));
        ASSERT_TRUE(saves().keep(b, Value::dictionary({{"n", i * 10}}), PropertyList::Format::Binary));
    }
    EXPECT_EQ(w.writes(a), 0);  // nothing is written inside the turn
    EXPECT_FALSE(FileIO::exists(a));

    endTurn();
    ASSERT_TRUE(w.waitForWrites(a, 1));
    ASSERT_TRUE(w.waitForWrites(b, 1));
    ASSERT_TRUE(saves().flush());
    EXPECT_EQ(w.writes(a), 1);
    EXPECT_EQ(w.writes(b), 1);
    EXPECT_FALSE(w.onMainThread());
    EXPECT_EQ(onDisk(a), Value::array({20}));
    EXPECT_EQ(onDisk(b), Value::dictionary({{"n", 200}}));
    EXPECT_EQ(FileIO::readFile(b)->at(0), 'b');  // "bplist": the format asked for
    EXPECT_FALSE(saves().hasPending());

    // A turn with no saves writes nothing again.
    endTurn();
    ASSERT_TRUE(saves().flush());
    EXPECT_EQ(w.writes(a), 1);
}

TEST_F(SaveQueueTest, ALaterValueIsNeverOverwrittenByAnEarlierOne) {
    const std::string p = path("order.plist");
    auto& w = watch();
    w.hold(p);
    ASSERT_TRUE(saves().keep(p, Value("first")));
    endTurn();
    ASSERT_TRUE(w.waitUntilHeld());  // the first write is under way, held before it starts
    // Later turns while it is held: the waiting write takes the newest value when it starts.
    ASSERT_TRUE(saves().keep(p, Value("second")));
    endTurn();
    ASSERT_TRUE(saves().keep(p, Value("third")));
    endTurn();
    EXPECT_EQ(PropertyList::read(p), Value("third"));  // readers see the newest save in flight
    w.open();
    ASSERT_TRUE(saves().flush());
    EXPECT_EQ(onDisk(p), Value("third"));
    EXPECT_EQ(w.writes(p), 2);  // "first", then "third" ("second" was superseded while waiting)
}

TEST_F(SaveQueueTest, ReadsAnswerTheSavedValueBeforeItReachesTheDisk) {
    const std::string p = path("read.plist");
    ASSERT_TRUE(PropertyList::write(p, Value::array({"on disk"})));
    Value mine = Value::array({"saved"});
    ASSERT_TRUE(saves().keep(p, mine));
    mine.append("changed after the save");  // the queue keeps what was saved

    Value read = PropertyList::readArray(p);
    EXPECT_EQ(read, Value::array({"saved"}));
    read.append("reader's change");  // a read is a copy
    EXPECT_EQ(PropertyList::read(p), Value::array({"saved"}));
    EXPECT_FALSE(PropertyList::readDictionary(p));  // the type filter still holds
    EXPECT_EQ(onDisk(p), Value::array({"on disk"}));

    ASSERT_TRUE(saves().flush());
    EXPECT_EQ(onDisk(p), Value::array({"saved"}));
    EXPECT_EQ(PropertyList::read(p), Value::array({"saved"}));
}

TEST_F(SaveQueueTest, CorruptFilesReadAsEmptyAndAreReplacedWholeBySaves) {
    const std::string p = path("corrupt.plist");
    const std::string junk[] = {"<plist><dict><key>x</key>", std::string("bplist00\0\0\xff", 11), "", "{\"json\":1}"};
    for (const auto& text : junk) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(FileIO::writeFileAtomically(p, std::string_view(text)));
        EXPECT_FALSE(PropertyList::read(p));
        EXPECT_FALSE(UserDefaults(p).objectForKey("k"));
        UserDefaults d(p);
        ASSERT_TRUE(d.setString("k", "v"));
        EXPECT_EQ(UserDefaults(p).stringForKey("k"), "v");
        ASSERT_TRUE(d.synchronize());
        EXPECT_EQ(onDisk(p), Value::dictionary({{"k", "v"}}));
    }
}

TEST_F(SaveQueueTest, RefusedSavesChangeNothing) {
    const std::string p = path("refused.plist");
    ASSERT_TRUE(PropertyList::write(p, Value("kept")));
    EXPECT_FALSE(saves().keep("", Value("x")));
    EXPECT_FALSE(saves().keep(p, Value()));
    EXPECT_FALSE(saves().keep(p, Value::array({1, Value()})));
    EXPECT_FALSE(saves().hasPending());
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 0u);  // no turn was asked for
    EXPECT_EQ(PropertyList::read(p), Value("kept"));
}

// A failing step of the atomic write, retried either by the next save of the path or by a flush.
TEST_F(SaveQueueTest, AFailedWriteKeepsItsValueAndIsRetriedByTheNextSaveOrFlush) {
    struct Case {
        FileIO::Step step;
        bool retryBySave;
    };
    const Case cases[] = {
        {FileIO::Step::Create, false}, {FileIO::Step::Write, true},  {FileIO::Step::Sync, false},
        {FileIO::Step::Rename, true},  {FileIO::Step::Sync, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << (c.retryBySave ? " save" : " flush"));
        const std::string p = path("fail" + std::to_string(n++) + ".plist");
        ASSERT_TRUE(PropertyList::write(p, Value::dictionary({{"v", 1}})));
        auto& w = watch();
        w.failAt(c.step);
        Log::setEnabled(true);
        Log::startCapture();
        ASSERT_TRUE(saves().keep(p, Value::dictionary({{"v", 2}})));
        endTurn();
        EXPECT_FALSE(saves().flush());
        endTurn();  // the failure is told on the main loop
        const std::string log = Log::takeCapture();
        Log::stopCapture();
        Log::clearEnabled();
        EXPECT_NE(log.find("could not write " + p), std::string::npos) << log;
        EXPECT_EQ(onDisk(p), Value::dictionary({{"v", 1}}));  // the old file is whole
        // readers see what a restart would find; the save is kept for a retry
        EXPECT_EQ(PropertyList::read(p), Value::dictionary({{"v", 1}}));
        EXPECT_TRUE(saves().hasPending());

        w.failAt(std::nullopt);
        Value expected = Value::dictionary({{"v", 2}});
        if (c.retryBySave) {
            expected = Value::dictionary({{"v", 3}});
            ASSERT_TRUE(saves().keep(p, expected));
            endTurn();
            ASSERT_TRUE(w.waitForWrites(p, 1));
        }
        EXPECT_TRUE(saves().flush());
        EXPECT_EQ(onDisk(p), expected);
        EXPECT_FALSE(saves().hasPending());
        m_watch.reset();
    }
}

// A caller that tells the user learns what became of its own save, on the main loop.
TEST_F(SaveQueueTest, ACompletionTellsWhetherTheSaveReachedTheDisk) {
    const std::string good = path("good.plist"), bad = path("bad.plist");
    ASSERT_TRUE(FileIO::createDirectories(bad));  // a folder in the file's place
    std::vector<std::string> told;
    auto tell = [&told](std::string what) {
        return [&told, what](bool written) {
            EXPECT_TRUE(isMainThread());
            told.push_back(what + (written ? " written" : " failed"));
        };
    };
    ASSERT_TRUE(saves().save(good, Value("1"), tell("good 1")));
    ASSERT_TRUE(saves().save(good, Value("2"), tell("good 2")));  // coalesced: both settled by one write
    ASSERT_TRUE(saves().save(bad, Value("x"), tell("bad")));
    EXPECT_TRUE(told.empty());  // accepted is not written
    endTurn();
    // Waits for the writer, which may have finished (and failed) the bad write already: its
    // answer depends on the writer's speed, the outcomes below do not.
    (void)saves().flush();
    // told on the main loop (tell checks it), in this turn or the one before if the writer
    // was quick: an outcome may arrive while the main loop is still running its turn
    endTurn();
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{"bad failed", "good 1 written", "good 2 written"}));
    EXPECT_EQ(onDisk(good), Value("2"));

    // The failure was told: it is not served to readers, nor retried behind the caller's back.
    EXPECT_FALSE(PropertyList::read(bad));
    EXPECT_FALSE(saves().hasPending());
    EXPECT_TRUE(saves().flush());

    // Refused saves are answered at once and never told.
    told.clear();
    EXPECT_FALSE(saves().save(good, Value(), tell("refused")));
    // A save nobody would hear of cannot be made: only keep() writes untold.
    EXPECT_FALSE(saves().save(good, Value("3"), SaveQueue::Completion()));
    EXPECT_FALSE(saves().hasPending());
    endTurn();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(onDisk(good), Value("2"));
}

// A save whose failure its caller was told (and so puts right) does not take with it the retry
// owed to an earlier save nobody was told about, nor is its own change written later.
TEST_F(SaveQueueTest, AToldFailureKeepsTheRetryOfAnEarlierUntoldSave) {
    struct Case {
        const char* name;
        bool untoldBefore;  // {v:1} saved without a completion, failed, kept
        bool untoldAfter;   // {v:3} saved without a completion in the told save's turn
        int onDiskAtEnd;    // v on disk once writes work again and the app ends
    };
    const Case cases[] = {
        {"an untold save kept from before", true, false, 1},
        {"an untold save after the told one", false, true, 0},
        {"both", true, true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path("told" + std::to_string(n++) + ".plist");
        ASSERT_TRUE(PropertyList::write(p, Value::dictionary({{"v", 0}})));
        auto& w = watch();
        w.failAt(FileIO::Step::Create);
        if (c.untoldBefore) {
            ASSERT_TRUE(saves().keep(p, Value::dictionary({{"v", 1}})));
            endTurn();
            EXPECT_FALSE(saves().flush());
            endTurn();
        }
        std::vector<bool> told;
        ASSERT_TRUE(saves().save(p, Value::dictionary({{"v", 2}}), [&told](bool written) { told.push_back(written); }));
        if (c.untoldAfter) {
            ASSERT_TRUE(saves().keep(p, Value::dictionary({{"v", 3}})));
        }
        endTurn();
        // whether a failed write is still pending here depends on how quickly the writer ran:
        // the outcome told and what is written at the end are what count
        saves().flush();
        endTurn();
        EXPECT_EQ(told, std::vector<bool>{false});
        // readers see the file, as a restart would
        EXPECT_EQ(PropertyList::read(p), Value::dictionary({{"v", 0}}));
        EXPECT_EQ(saves().hasPending(), c.onDiskAtEnd != 0);

        w.failAt(std::nullopt);
        EXPECT_TRUE(saves().flush());
        EXPECT_EQ(onDisk(p), Value::dictionary({{"v", c.onDiskAtEnd}}));
        EXPECT_FALSE(saves().hasPending());
        m_watch.reset();
    }
}

TEST_F(SaveQueueTest, AWriteThatFailsAtTheAppsEndIsReportedOnStderr) {
    const std::string bad = path("line.out"), good = path("station.out");
    ASSERT_TRUE(FileIO::createDirectories(bad));
    ASSERT_TRUE(saves().keep(bad, Value::array({"1路"})));
    ASSERT_TRUE(saves().keep(good, Value::array({"火车站"})));
    testing::internal::CaptureStderr();
    Application::shared().terminate();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not save " + bad), std::string::npos) << err;
    EXPECT_EQ(err.find(good), std::string::npos) << err;
    EXPECT_EQ(onDisk(good), Value::array({"火车站"}));
    saves().reset();
}

TEST_F(SaveQueueTest, TheAppsEndWritesEverythingPending) {
    ASSERT_TRUE(FileIO::createDirectories(path("Library/Preferences")));
    UserDefaults defaults(path("Library/Preferences/defaults.plist"));
    ASSERT_TRUE(defaults.setString("name", "li"));
    ASSERT_TRUE(defaults.setBool("remember", true));
    ASSERT_TRUE(saves().keep(path("line.out"), Value::array({"1路"})));
    ASSERT_TRUE(saves().keep(path("station.out"), Value::array({"火车站"})));
    // No loop turn ends before the app does.
    Application::shared().terminate();
    EXPECT_FALSE(saves().hasPending());
    EXPECT_EQ(onDisk(defaults.path()), Value::dictionary({{"name", "li"}, {"remember", true}}));
    EXPECT_EQ(onDisk(path("line.out")), Value::array({"1路"}));
    EXPECT_EQ(onDisk(path("station.out")), Value::array({"火车站"}));
}

TEST_F(SaveQueueTest, ATurnDroppedByALoopResetDoesNotStrandSaves) {
    const std::string a = path("a.plist"), b = path("b.plist");
    auto& w = watch();
    ASSERT_TRUE(saves().keep(a, Value("a")));
    RunLoop::main().reset();  // the end-of-turn task goes unrun
    ASSERT_TRUE(saves().keep(b, Value("b")));
    endTurn();
    EXPECT_TRUE(w.waitForWrites(a, 1));
    EXPECT_TRUE(w.waitForWrites(b, 1));
    ASSERT_TRUE(saves().flush());  // the hook counts a write just before its rename
    EXPECT_EQ(onDisk(a), Value("a"));
    EXPECT_EQ(onDisk(b), Value("b"));
}

}  // namespace
