// The favourites store: two property-list files in Documents, read by every new store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bus/ScData.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "tests/harness/AppTest.h"

namespace qy {
namespace {

using platform::Value;

class ScDataTest : public testing::AppTest {
protected:
    static std::string file(const char* name) { return platform::AppHome::documentsPath() + "/" + name; }
    static Value line(const std::string& id, const std::string& name) {
        return Value::dictionary({{"runPathId", id}, {"runPathName", name}, {"flag", "1"}});
    }
    // The file's bytes now, whatever is saved but not yet written.
    static Value onDisk(const char* name) {
        auto bytes = platform::FileIO::readFile(file(name));
        return bytes ? platform::PropertyList::parse(*bytes) : Value();
    }
};

TEST_F(ScDataTest, EntriesAreKeptInOrderWithRepeatsAndSeenByTheNextStore) {
    ScData a;
    EXPECT_EQ(a.linelist().count(), 0u);
    EXPECT_TRUE(a.addLine(line("1", "1路"), [](bool) {}));
    EXPECT_TRUE(a.addLine(line("3", "3路"), [](bool) {}));
    EXPECT_TRUE(a.addLine(line("1", "1路"), [](bool) {}));
    EXPECT_TRUE(a.addStation("南站", [](bool) {}));
    EXPECT_TRUE(a.addStation("南站", [](bool) {}));

    ScData b;
    ASSERT_EQ(b.linelist().count(), 3u);
    EXPECT_EQ(b.linelist()[size_t(0)], line("1", "1路"));
    EXPECT_EQ(b.linelist()[size_t(1)]["runPathName"].stringValue(), "3路");
    EXPECT_EQ(b.stationlist(), Value::array({"南站", "南站"}));

    // A removal is written by save().
    b.linelist().removeAt(0);
    b.stationlist().clear();
    EXPECT_TRUE(b.save());
    ScData c;
    EXPECT_EQ(c.linelist().count(), 2u);
    EXPECT_EQ(c.stationlist().count(), 0u);
}

TEST_F(ScDataTest, ARecordThatCannotBeWrittenLeavesTheFileAsItWas) {
    ScData a;
    ASSERT_TRUE(a.addLine(line("1", "1路"), [](bool) {}));
    Value bad = line("3", "3路");
    bad.setKeepingNull("busStationId", Value());
    EXPECT_FALSE(a.addLine(bad, [](bool) {}));
    EXPECT_EQ(a.linelist().count(), 2u);  // in memory only
    EXPECT_EQ(ScData().linelist().count(), 1u);
}

TEST_F(ScDataTest, FilesOfTheWrongShapeReadAsEmpty) {
    ASSERT_TRUE(platform::PropertyList::write(file("station.out"), Value::dictionary({{"a", "b"}})));
    ASSERT_TRUE(platform::FileIO::writeFileAtomically(file("line.out"), std::string_view("<?xml version=\"1.0\"?><plist><arr")));
    ScData s;
    EXPECT_TRUE(s.linelist().isArray());
    EXPECT_EQ(s.linelist().count(), 0u);
    EXPECT_EQ(s.stationlist().count(), 0u);
}

TEST_F(ScDataTest, AWriteThatFailsMidwayKeepsTheSavedFavouritesAndTellsTheNewOneWasNotWritten) {
    ScData a;
    ASSERT_TRUE(a.addStation("南站", [](bool) {}));
    ASSERT_TRUE(a.addStation("火车站", [](bool) {}));
    ASSERT_TRUE(platform::SaveQueue::shared().flush());
    // The write dies after some bytes reached the disk: the old file must stay whole.
    platform::FileIO::setFailureHook([](platform::FileIO::Step step, const std::string&) {
        return step == platform::FileIO::Step::Sync;
    });
    std::optional<bool> told;
    EXPECT_TRUE(a.addStation("晴屿大学", [&told](bool written) { told = written; }));
    EXPECT_FALSE(platform::SaveQueue::shared().flush());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(told, false);
    EXPECT_EQ(onDisk(ScData::kStationFile), Value::array({"南站", "火车站"}));
    // A new store reads what a restart would find; the refused favourite is its caller's to
    // undo, and nothing writes it later behind the person's back.
    EXPECT_EQ(ScData().stationlist(), Value::array({"南站", "火车站"}));
    platform::FileIO::setFailureHook(nullptr);
    EXPECT_TRUE(platform::SaveQueue::shared().flush());
    EXPECT_EQ(onDisk(ScData::kStationFile), Value::array({"南站", "火车站"}));
}

}  // namespace
}  // namespace qy
