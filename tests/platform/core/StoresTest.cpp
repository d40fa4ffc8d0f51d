/*
 * Checks the defaults store, the credential store, the calendar clock and the disk hooks against
 * real files in a scratch home. A typical store test sets values through the store, then reads the
 * file itself or opens a second reader, so that an answer kept only in memory cannot pass for a
 * saved one. FileIO hooks make a chosen file step fail or wait, or record which paths a main-loop
 * task syncs. Asynchronous saves report through callbacks on the main loop, so a test must run
 * that loop until the expected outcomes have arrived. The standard defaults, the hooks and the
 * shared clock outlive a test, so their state has to be reset around each use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

using namespace platform;

class StoresTest : public coretest::TempHomeTest {
protected:
    // The base sets the app root first; the reset then makes the next standard() open its file
    // under this test's home instead of keeping values from an earlier one.
    void SetUp() override {
        TempHomeTest::SetUp();
        UserDefaults::resetStandard();
    }
    // The failure hook goes before the base tears down, because the base flushes the save queue
    // and a hook left set would still refuse those writes. A test may therefore end with its
    // failure hook in place.
    void TearDown() override {
        UserDefaults::resetStandard();
        FileIO::setFailureHook(nullptr);
        TempHomeTest::TearDown();
    }
    // Spelled out by hand, so comparing it with path() checks the location instead of repeating
    // the store's own answer.
    std::string defaultsFile() const { return m_root + "/Library/Preferences/com.tarnex.qingyu.plist"; }
};

TEST_F(StoresTest, DefaultsPersistAcrossInstances) {
    UserDefaults& d = UserDefaults::standard();
    EXPECT_EQ(d.path(), defaultsFile());
    EXPECT_TRUE(d.setBool("yes", true));
    EXPECT_TRUE(d.setString("name", "li"));
    EXPECT_TRUE(d.setInteger("count", 7));
    // Value containers are shared between handles, so a store that merely kept this handle would
    // show two entries after the append below.
    Value favourites = Value::array({Value::dictionary({{"runPathName", "1路"}})});
    EXPECT_TRUE(d.setObject("lines", favourites));
    favourites.append("changed after the set");  // the store keeps what was set
    EXPECT_TRUE(d.synchronize());
    ASSERT_TRUE(FileIO::exists(defaultsFile()));

    // Dropping the instance forces the next reads to come from the file.
    UserDefaults::resetStandard();
    UserDefaults& again = UserDefaults::standard();
    EXPECT_TRUE(again.boolForKey("yes"));
    EXPECT_EQ(again.stringForKey("name"), "li");
    EXPECT_EQ(again.stringForKey("count"), "7");  // numbers read as text too
    EXPECT_EQ(again.integerForKey("count"), 7);
    EXPECT_EQ(again.objectForKey("lines").count(), 1u);
    again.objectForKey("lines").append("reader's change");  // a read is a copy
    EXPECT_EQ(again.objectForKey("lines").count(), 1u);
    EXPECT_FALSE(again.stringForKey("missing"));
    EXPECT_FALSE(again.boolForKey("missing"));

    EXPECT_TRUE(again.removeObject("name"));
    EXPECT_TRUE(again.setObject("yes", Value()));  // none removes
    // No synchronize() comes before this: a second store opened on the same path must already see
    // both removals, while the untouched count stays.
    UserDefaults reread(defaultsFile());
    EXPECT_FALSE(reread.objectForKey("name"));
    EXPECT_FALSE(reread.objectForKey("yes"));
    EXPECT_EQ(reread.integerForKey("count"), 7);
}

TEST_F(StoresTest, DefaultsRefuseNoneInsideAndSurviveFailedWrites) {
    UserDefaults& d = UserDefaults::standard();
    ASSERT_TRUE(d.setString("name", "li"));
    // A none at the top level removes a key, but a none inside a container refuses the whole
    // value, as property lists have no null. Nothing is stored under the key, not even the leading
    // 1.
    EXPECT_FALSE(d.setObject("bad", Value::array({1, Value()})));
    EXPECT_FALSE(d.objectForKey("bad"));
    ASSERT_TRUE(d.synchronize());

    // Parses the file anew at each call and bypasses the store, so memory and disk can be
    // compared. It needs the file to exist, hence the asserted synchronize() before it.
    auto onDisk = [&] { return PropertyList::parse(*FileIO::readFile(defaultsFile()))["name"]; };
    // Returning true makes a step fail. Only the rename is refused, so the new contents never take
    // the place of the old file.
    FileIO::setFailureHook([](FileIO::Step s, const std::string&) { return s == FileIO::Step::Rename; });
    EXPECT_TRUE(d.setString("name", "wang"));  // accepted; the write fails later
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(*d.stringForKey("name"), "wang");  // kept in memory
    EXPECT_EQ(onDisk(), Value("li"));             // the file is still whole
    // a new reader sees what a restart would find, not a save that failed
    EXPECT_EQ(*UserDefaults(defaultsFile()).stringForKey("name"), "li");
    FileIO::setFailureHook(nullptr);
    // No new set is needed: the failed write left "wang" pending, and synchronize() tries it
    // again.
    EXPECT_TRUE(d.synchronize());  // the pending change goes out now
    EXPECT_EQ(onDisk(), Value("wang"));
}

// A person's choice is heard of: written, or refused and put back as it was, in memory as on
// disk, and never written later; a key set again meanwhile keeps its newer value.
TEST_F(StoresTest, AToldChoiceTheDiskRefusesIsUndoneAndNotWrittenLater) {
    UserDefaults& d = UserDefaults::standard();
    ASSERT_TRUE(d.setString("name", "li"));
    ASSERT_TRUE(d.synchronize());
    auto onDisk = [&] { return PropertyList::parse(*FileIO::readFile(defaultsFile())); };
    // Outcomes are kept in the order they are told; the waits below count them to know when the
    // saves are settled.
    std::vector<bool> told;
    auto tell = [&told](bool written) { told.push_back(written); };

    // set() returns false for a change it will not take at all, here one without a callback and
    // next one with a none inside. Memory stays as it was in both cases.
    EXPECT_FALSE(d.set(Value::dictionary({{"name", "wang"}}), {})) << "nobody would hear of it";
    EXPECT_FALSE(d.set(Value::dictionary({{"bad", Value::array({1, Value()})}}), tell));
    EXPECT_EQ(*d.stringForKey("name"), "li");
    EXPECT_FALSE(d.objectForKey("bad"));

    FileIO::setFailureHook([](FileIO::Step s, const std::string&) { return s == FileIO::Step::Write; });
    // Two keys go in one change, so a refusal has to undo both.
    ASSERT_TRUE(d.set(Value::dictionary({{"name", "wang"}, {"yes", true}}), tell));
    EXPECT_EQ(*d.stringForKey("name"), "wang");  // shown while it is being stored
    ASSERT_TRUE(d.set(Value::dictionary({{"yes", false}}), tell));  // set again meanwhile
    // The outcomes are delivered by the main loop, so it must be run here; 5.0 limits the wait if
    // one never comes.
    RunLoop::main().runUntil([&] { return told.size() == 2; }, 5.0);
    EXPECT_EQ(told, (std::vector<bool>{false, false}));
    EXPECT_EQ(*d.stringForKey("name"), "li");
    // The key went from absent to true to false, and both writes were refused. Undoing the second
    // must not bring back the true of the first, so the key ends up absent again.
    EXPECT_FALSE(d.objectForKey("yes")) << "neither choice was kept";

    FileIO::setFailureHook(nullptr);
    EXPECT_TRUE(d.synchronize());
    // The whole dictionary is compared, so a leftover "yes" or a late "wang" would both show.
    EXPECT_EQ(onDisk(), Value::dictionary({{"name", "li"}}));
    ASSERT_TRUE(d.set(Value::dictionary({{"name", "zhao"}}), tell));
    RunLoop::main().runUntil([&] { return told.size() == 3; }, 5.0);
    EXPECT_EQ(told.back(), true);
    EXPECT_EQ(onDisk(), Value::dictionary({{"name", "zhao"}}));
}

TEST_F(StoresTest, CorruptDefaultsFileReadsAsEmptyAndIsReplacedOnWrite) {
    // Three kinds of junk: XML that breaks off, bytes that are no property list, and a sound list
    // whose root is an array. The NUL bytes need an explicit length, since a string built from the
    // bare literal would stop at the first one.
    for (std::string junk : {std::string("<plist><dict><key>name</key>"), std::string("\0\0\0", 3),
                             *PropertyList::toXml(Value::array({"not", "a", "dictionary"}))}) {
        AppHome::preferencesPath();
        ASSERT_TRUE(FileIO::writeFileAtomically(defaultsFile(), std::string_view(junk)));
        // Must follow the junk write: without it the second round would still answer from the
        // instance of the first and never load the file.
        UserDefaults::resetStandard();
        UserDefaults& d = UserDefaults::standard();
        EXPECT_EQ(d.dictionaryRepresentation().count(), 0u);
        EXPECT_TRUE(d.setString("name", "li"));
        EXPECT_TRUE(d.synchronize());
        EXPECT_EQ(*UserDefaults(defaultsFile()).stringForKey("name"), "li");
    }
}

TEST_F(StoresTest, CredentialsAreStoredEncrypted) {
    const std::string secret = "Pa55-word-晴屿";
    // Both entries use the same account, so they stay apart only if the service is part of the
    // key.
    ASSERT_TRUE(CredentialStore::write("qingyu.common", "li", secret));
    ASSERT_TRUE(CredentialStore::write("qingyu.jx", "li", "school-pass"));
    EXPECT_EQ(CredentialStore::read("qingyu.common", "li"), secret);
    EXPECT_EQ(CredentialStore::read("qingyu.jx", "li"), "school-pass");
    EXPECT_FALSE(CredentialStore::read("qingyu.common", "wang"));
    EXPECT_FALSE(CredentialStore::read("qingyu.jx\nli", ""));  // the entry name cannot be forged

    // nothing readable in any file of the home
    for (auto& e : std::filesystem::recursive_directory_iterator(m_root)) {
        if (!e.is_regular_file()) continue;
        std::string bytes = *FileIO::readText(e.path().string());
        // The service name is searched for too: entry names must be as unreadable on disk as the
        // secrets.
        for (auto clear : {secret, std::string("school-pass"), std::string("qingyu.common")})
            EXPECT_EQ(bytes.find(clear), std::string::npos) << e.path() << " holds " << clear;
    }
    struct stat st {};
    ASSERT_EQ(::stat(CredentialStore::keyPath().c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // same secret written twice gives different bytes (fresh nonce)
    std::string before = *FileIO::readText(CredentialStore::storePath());
    ASSERT_TRUE(CredentialStore::write("qingyu.jx", "li", "school-pass"));
    EXPECT_NE(*FileIO::readText(CredentialStore::storePath()), before);

    EXPECT_TRUE(CredentialStore::remove("qingyu.jx", "li"));
    // Removing an entry that is already gone counts as success.
    EXPECT_TRUE(CredentialStore::remove("qingyu.jx", "li"));
    EXPECT_FALSE(CredentialStore::read("qingyu.jx", "li"));
    EXPECT_EQ(CredentialStore::read("qingyu.common", "li"), secret);
}

TEST_F(StoresTest, DamagedCredentialStoreReadsAsEmptyAndRecovers) {
    ASSERT_TRUE(CredentialStore::write("s", "a", "secret-1"));
    // Sound copies of both files, from which each case below starts.
    Bytes good = *FileIO::readFile(CredentialStore::storePath());
    Bytes goodKey = *FileIO::readFile(CredentialStore::keyPath());
    // Damage is a function because some cases spoil the store and others its key. A single flipped
    // bit must already make the entry unreadable instead of returning an altered secret.
    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"flipped byte", [&] { Bytes b = good; b[b.size() / 2] ^= 1; FileIO::writeFileAtomically(CredentialStore::storePath(), b); }},
        {"truncated", [&] { Bytes b(good.begin(), good.begin() + 10); FileIO::writeFileAtomically(CredentialStore::storePath(), b); }},
        {"empty", [&] { FileIO::writeFileAtomically(CredentialStore::storePath(), Bytes()); }},
        {"plain json", [&] { FileIO::writeFileAtomically(CredentialStore::storePath(), std::string_view(R"({"s\na":"x"})")); }},
        {"key missing", [&] { FileIO::remove(CredentialStore::keyPath()); }},
        {"key too short", [&] { FileIO::writeFileAtomically(CredentialStore::keyPath(), Bytes(5, 1), 0600); }},
        {"another key", [&] { FileIO::writeFileAtomically(CredentialStore::keyPath(), Bytes(32, 7), 0600); }},
    };
    for (auto& c : cases) {
        // Both files are restored each round, since the last case damaged one and its closing
        // write changed the store.
        ASSERT_TRUE(FileIO::writeFileAtomically(CredentialStore::storePath(), good, 0600));
        ASSERT_TRUE(FileIO::writeFileAtomically(CredentialStore::keyPath(), goodKey, 0600));
        c.damage();
        EXPECT_FALSE(CredentialStore::read("s", "a")) << c.what;
        // the store works again after a write
        EXPECT_TRUE(CredentialStore::write("s", "b", "secret-2")) << c.what;
        // The write has to leave a store and a key that fit each other again, also when the key
        // was the damaged half.
        EXPECT_EQ(CredentialStore::read("s", "b"), "secret-2") << c.what;
    }
}

TEST(CalendarClockTest, SettableNowAndLocalFormatting) {
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards oldTz only tells
    // whether the variable was set at all.
    std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    CalendarClock& c = CalendarClock::shared();
    c.setNow(1435708800);  // 2015-07-01 00:00 UTC
    EXPECT_EQ(CalendarClock::formatLocal(c.now(), "%Y-%m-%d %H:%M"), "2015-07-01 08:00");
    // Sixteen hours after 08:00 is midnight, so the local date turns to 2 July while in UTC it is
    // still 1 July.
    c.advance(16 * 3600);
    EXPECT_EQ(CalendarClock::formatLocal(c.now(), "%Y-%m-%d"), "2015-07-02");
    EXPECT_EQ(CalendarClock::fromLocal(2015, 7, 2, 8, 0), 1435708800 + 24 * 3600);
    c.useRealTime();
    // 1.6e9 falls in September 2020, well after the 2015 time set above, so a clock still fixed
    // would fail.
    EXPECT_GT(c.now(), 1.6e9);

    // Following a virtual clock: the calendar moves exactly as far as the clock does, and
    // from whatever "now" is set while following.
    auto virt = std::make_shared<VirtualClock>();
    c.setNow(1435708800);
    c.followClock(virt);
    EXPECT_TRUE(c.isFixed());
    EXPECT_DOUBLE_EQ(c.now(), 1435708800);
    virt->set(virt->now() + 20 * 60);
    EXPECT_DOUBLE_EQ(c.now(), 1435708800 + 20 * 60);
    // Setting the time while following starts a new base: the 20 minutes already passed are not
    // added again, and 30 more seconds give exactly 30.
    c.setNow(1435708800);
    virt->set(virt->now() + 30);
    EXPECT_DOUBLE_EQ(c.now(), 1435708800 + 30);
    // advance() adds to what the followed clock has already moved: 30 + 60 = 90.
    c.advance(60);
    EXPECT_DOUBLE_EQ(c.now(), 1435708800 + 90);
    c.followClock(nullptr);  // stands still where it was
    virt->set(virt->now() + 500);
    EXPECT_DOUBLE_EQ(c.now(), 1435708800 + 90);
    c.followClock(virt);
    c.useRealTime();  // and stops following
    virt->set(virt->now() + 1e9);
    EXPECT_LT(c.now(), 1e10);
    EXPECT_FALSE(c.isFixed());
    // A variable that was not set is removed again, not left as empty text; tzset then makes the C
    // library take up the change.
    if (oldTz) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

// Saving a secret leaves the main loop: the page's task does not wait for the disk, a read
// answers the new secret at once, and the outcome comes back to the main loop.
TEST_F(StoresTest, CredentialSavesAreWrittenOffTheMainLoopAndReadAtOnce) {
    std::vector<std::string> mainLoopSyncs;
    FileIO::setMainLoopSyncHook([&](const std::string& path) { mainLoopSyncs.push_back(path); });
    // Written outside any main-loop task, so its sync is not recorded by the hook above.
    ASSERT_TRUE(CredentialStore::write("s", "old", "kept"));
    // the writer waits at its first file step until let go, so the saves are surely still out
    std::promise<void> letGo;
    // Shared, because the hook waits on it at every file step and std::function needs a copyable
    // callable. Once the promise is set, later waits return at once.
    std::shared_future<void> goes = letGo.get_future().share();
    FileIO::setFailureHook([goes](FileIO::Step, const std::string&) {
        goes.wait();
        return false;
    });
    std::vector<bool> outcomes;
    // Run as a task so that a sync made inside these calls would be recorded by the hook.
    RunLoop::main().runAsTask([&] {
        CredentialStore::save("s", "a", std::string("secret-1"), [&](bool ok) { outcomes.push_back(ok); });
        CredentialStore::save("s", "a", std::string("secret-2"), [&](bool ok) { outcomes.push_back(ok); });
        EXPECT_EQ(CredentialStore::read("s", "a"), "secret-2") << "the newest save answers before it is written";
        EXPECT_TRUE(CredentialStore::isSaving("s", "a"));
    });
    // Let go only after the task has ended: a save that waited for its own write would hang above
    // and never get here.
    letGo.set_value();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcomes.size() == 2; }, 10));
    FileIO::setFailureHook(nullptr);
    // The first save is told its outcome too, although the second replaced its value.
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
    EXPECT_FALSE(CredentialStore::isSaving("s", "a"));
    EXPECT_EQ(CredentialStore::read("s", "a"), "secret-2");
    EXPECT_EQ(CredentialStore::read("s", "old"), "kept");

    // a removal the same way
    bool removed = false;
    // A nullopt secret means removal.
    RunLoop::main().runAsTask([&] { CredentialStore::save("s", "a", std::nullopt, [&](bool ok) { removed = ok; }); });
    EXPECT_FALSE(CredentialStore::read("s", "a"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return removed; }, 10));
    EXPECT_FALSE(CredentialStore::read("s", "a"));

    // a failed write is told as one, and reads answer what the disk holds
    FileIO::setFailureHook([](FileIO::Step step, const std::string&) { return step == FileIO::Step::Sync; });
    // Optional, so that "not told yet" differs from "told of a failure" while waiting.
    std::optional<bool> outcome;
    RunLoop::main().runAsTask([&] { CredentialStore::save("s", "old", std::string("lost"), [&](bool ok) { outcome = ok; }); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.has_value(); }, 10));
    EXPECT_FALSE(*outcome);
    // The refused value must not linger in memory once the failure is told.
    EXPECT_EQ(CredentialStore::read("s", "old"), "kept");
    FileIO::setMainLoopSyncHook(nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(mainLoopSyncs.empty()) << mainLoopSyncs.front();
}

// The hook that tests hang on the disk waits: it names a main-loop task that fsyncs, and no
// other write.
TEST_F(StoresTest, MainLoopSyncHookNamesOnlyWritesInsideMainLoopTasks) {
    std::vector<std::string> seen;
    FileIO::setMainLoopSyncHook([&](const std::string& path) { seen.push_back(path); });
    const std::string path = m_root + "/f.txt";
    struct Case {
        const char* what;
        std::function<void()> write;
        bool named;
    } cases[] = {
        {"outside any task", [&] { FileIO::writeFileAtomically(path, std::string_view("1")); }, false},
        {"a step", [&] { RunLoop::main().runAsTask([&] { FileIO::writeFileAtomically(path, std::string_view("2")); }); }, true},
        {"a posted task", [&] {
             // Posting only queues the write; running the loop until idle carries it out as a task
             // before the check.
             RunLoop::main().post([&] { FileIO::writeFileAtomically(path, std::string_view("3")); });
             RunLoop::main().runUntilIdle();
         }, true},
        {"a rare wait allowed", [&] {
             // The guard object lives until the lambda ends, so it covers the write that follows
             // it.
             RunLoop::main().runAsTask([&] {
                 FileIO::DiskWaitAllowed wait;
                 FileIO::writeFileAtomically(path, std::string_view("4"));
             });
         }, false},
        {"another thread during a task", [&] {
             // The task is still running on the main loop while this thread writes, so the hook
             // must go by the writing thread and not only by whether a task is under way.
             RunLoop::main().runAsTask([&] { std::thread([&] { FileIO::writeFileAtomically(path, std::string_view("5")); }).join(); });
         }, false},
    };
    for (auto& c : cases) {
        // Cleared each round so that a path recorded by an earlier case cannot count for this one.
        seen.clear();
        c.write();
        EXPECT_EQ(!seen.empty(), c.named) << c.what;
        if (c.named) {
            EXPECT_EQ(seen.front(), path) << c.what;
        }
    }
    FileIO::setMainLoopSyncHook(nullptr);
}
