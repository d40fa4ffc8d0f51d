/*
 * Checks the file layer from the bottom up: the home folders, atomic writes, then property lists
 * stored through them. The main promise is that a write either replaces a file whole or leaves the
 * old one as it was, with no temporary file left behind. A failure hook makes a chosen step of a
 * write fail, which is how the broken cases are reached. Property list reads answer with a null
 * value for a missing, damaged or wrongly typed file, and values that have no property list form
 * are refused before the file is touched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempHome.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"

using namespace platform;
using coretest::TempHomeTest;

namespace {
// The marker keeps a file that cannot be read apart from one that is empty.
std::string contents(const std::string& path) { return FileIO::readText(path).value_or("<missing>"); }
}  // namespace

class FilesTest : public TempHomeTest {
protected:
    // The hook is process-wide. Clearing it here covers a test that stops at a failed assertion,
    // whose hook would otherwise break writes in later tests.
    void TearDown() override {
        FileIO::setFailureHook(nullptr);
        TempHomeTest::TearDown();
    }
};

TEST_F(FilesTest, HomeFoldersAreMadeOnDemandWithoutTrailingSlash) {
    EXPECT_EQ(AppHome::documentsPath(), m_root + "/Documents");
    EXPECT_EQ(AppHome::preferencesPath(), m_root + "/Library/Preferences");
    for (auto p : {AppHome::documentsPath(), AppHome::preferencesPath(), AppHome::temporaryPath()})
        EXPECT_TRUE(std::filesystem::is_directory(p)) << p;
    // a file "beside" Documents, formed by plain concatenation, lands in the home root
    EXPECT_TRUE(FileIO::writeFileAtomically(AppHome::documentsPath() + "store.plist", std::string_view("x")));
    // documentsPath has no slash at its end, so adding "store.plist" gives Documentsstore.plist in
    // the root and not a file inside Documents.
    EXPECT_TRUE(FileIO::exists(m_root + "/Documentsstore.plist"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
    std::string f = path("a.txt");
    ASSERT_TRUE(FileIO::writeFileAtomically(f, std::string_view("first version")));
    // The second text is shorter on purpose: writing over the old bytes in place would leave
    // "2ndst version".
    ASSERT_TRUE(FileIO::writeFileAtomically(f, std::string_view("2nd")));
    EXPECT_EQ(contents(f), "2nd");
    // Writing nothing is a valid write that leaves an empty file, not a removal.
    ASSERT_TRUE(FileIO::writeFileAtomically(f, std::string_view("")));
    EXPECT_EQ(contents(f), "");
    // Only a.txt may be left after three writes; any temporary file still in the folder would
    // raise the count above 1.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(m_root)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(FileIO::remove(f));
    EXPECT_TRUE(FileIO::remove(f));  // already gone is fine
    EXPECT_FALSE(FileIO::readFile(f));
    EXPECT_FALSE(FileIO::readFile(m_root));  // a folder is not a file
}

TEST_F(FilesTest, FailedWriteAtAnyStepKeepsTheOldFile) {
    std::string f = path("keep.txt");
    ASSERT_TRUE(FileIO::writeFileAtomically(f, std::string_view("old contents")));
    for (auto step : {FileIO::Step::Create, FileIO::Step::Write, FileIO::Step::Sync, FileIO::Step::Rename}) {
        // Returning true makes that step fail. The steps are tried one at a time, so the old
        // contents have to survive whether the write stops at create, write, sync or rename.
        FileIO::setFailureHook([step](FileIO::Step s, const std::string&) { return s == step; });
        EXPECT_FALSE(FileIO::writeFileAtomically(f, std::string_view("new contents, longer than before")))
            << int(step);
        EXPECT_EQ(contents(f), "old contents") << int(step);
    }
    FileIO::setFailureHook(nullptr);
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(m_root)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "a failed write left its temporary file behind";
}

TEST_F(FilesTest, WriteIntoUnwritableOrMissingFolderFails) {
    // Root could write into the locked folder, and the expected failure would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    std::string dir = path("locked");
    ASSERT_TRUE(FileIO::createDirectories(dir));
    ASSERT_TRUE(FileIO::writeFileAtomically(dir + "/f", std::string_view("old")));
    ::chmod(dir.c_str(), 0500);
    // The folder's mode 0500 forbids new entries, so the temporary file cannot be created, even
    // though the permissions of f itself were not changed.
    EXPECT_FALSE(FileIO::writeFileAtomically(dir + "/f", std::string_view("new")));
    ::chmod(dir.c_str(), 0700);
    // The folder's mode was put back to 0700 just before this, so that the clean-up can delete
    // what is inside.
    EXPECT_EQ(contents(dir + "/f"), "old");
    // Missing parent folders are not made by a write; callers create them first.
    EXPECT_FALSE(FileIO::writeFileAtomically(path("no/such/dir/f"), std::string_view("x")));
}

TEST_F(FilesTest, WrittenFileGetsTheRequestedMode) {
    std::string f = path("secret");
    ASSERT_TRUE(FileIO::writeFileAtomically(f, std::string_view("k"), 0600));
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask leaves just the nine permission bits to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- property lists

namespace {
// A value with the kinds the format has to carry: markup characters and Chinese text, both signs,
// a fraction, booleans, an empty string, raw bytes and nested or empty containers. Other tests
// rely on its layout, such as the empty array at lines[1].
Value sample() {
    Value d = Value::dictionary();
    d.set("name", "晴屿 <&> \"q\"");
    d.set("count", 42);
    d.set("negative", -7);
    // 2 to the power 40 does not fit in 32 bits, so a reader or writer that narrows integers would
    // lose it. The cast comes before the shift because an int cannot be shifted that far.
    d.set("big", (long long)(1) << 40);
    d.set("ratio", 2.5);
    d.set("yes", true);
    d.set("no", false);
    d.set("empty", "");
    // The bytes include 0 and 255, which text handling would cut short or alter.
    d.set("blob", Value::data({0, 1, 2, 255}));
    Value line = Value::dictionary({{"runPathName", "1路"}, {"runPathId", "101"}, {"flag", "1"}});
    d.set("lines", Value::array({line, Value::array(), Value::dictionary()}));
    return d;
}
}  // namespace

TEST_F(FilesTest, PropertyListRoundTripsXmlAndBinary) {
    Value v = sample();
    std::string f = path("round.plist");
    ASSERT_TRUE(PropertyList::write(f, v));
    std::string xml = contents(f);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
    EXPECT_NE(xml.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""), std::string::npos);
    // keys are written sorted
    EXPECT_LT(xml.find("<key>big</key>"), xml.find("<key>count</key>"));
    EXPECT_LT(xml.find("<key>count</key>"), xml.find("<key>yes</key>"));
    Value back = PropertyList::readDictionary(f);
    EXPECT_EQ(back, v) << back.description();
    // The type has to survive as well as the value: a boolean must not come back as a number.
    EXPECT_TRUE(back["yes"].isBool());
    EXPECT_EQ(back["negative"].intValue(), -7);
    EXPECT_EQ(back["lines"][0]["runPathName"].text(), "1路");

    // The same path is written again as binary, and the read gets no format argument, so the
    // reader has to tell the format from the contents.
    ASSERT_TRUE(PropertyList::write(f, v, PropertyList::Format::Binary));
    EXPECT_EQ(contents(f).rfind("bplist00", 0), 0u);
    EXPECT_EQ(PropertyList::readDictionary(f), v);

    // 2.25 has an exact binary form, so comparing the array for equality does not depend on
    // rounding.
    Value arr = Value::array({"a", 1, 2.25});
    ASSERT_TRUE(PropertyList::write(f, arr));
    EXPECT_EQ(PropertyList::readArray(f), arr);
}

TEST_F(FilesTest, PropertyListReadsGiveNoneForBadFiles) {
    // Both good encodings are kept in memory, to be cut in half for the table and damaged byte by
    // byte further down.
    std::string good = *PropertyList::toXml(sample());
    Bytes bin = *PropertyList::toBinary(sample());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a plist", "hello world"},
        {"json", R"({"a":1})"},
        {"truncated xml", good.substr(0, good.size() / 2)},
        {"truncated binary", std::string(bin.begin(), bin.begin() + long(bin.size() / 2))},
        {"binary header only", "bplist00"},
        {"bad tag", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><strin>x</strin></dict></plist>"},
        {"garbage bytes", std::string("\xff\xfe\x00\x01<dict>", 10)},
    };
    for (auto& c : cases) {
        std::string f = path("bad.plist");
        ASSERT_TRUE(FileIO::writeFileAtomically(f, std::string_view(c.bytes)));
        // Both typed reads must give null, so a damaged file is never taken for an empty
        // dictionary or array.
        EXPECT_TRUE(PropertyList::readDictionary(f).isNull()) << c.what;
        EXPECT_TRUE(PropertyList::readArray(f).isNull()) << c.what;
    }
    // damaged bytes anywhere never crash the reader, binary or XML
    for (size_t i = 8; i < bin.size(); ++i) {
        // Damage starts at byte 8 to keep the "bplist00" mark whole; otherwise the data would no
        // longer be taken for binary. The XOR with a non-zero value changes the byte at every
        // position.
        Bytes b = bin;
        b[i] ^= 0x5a;
        (void)PropertyList::parse(b);
    }
    // Steps of 3 keep the run short. As 3 and 7 share no factor, i % 7 still goes through all
    // seven replacement characters: 0, 3, 6, 2, 5, 1, 4. The zero byte at index 5 is one of them.
    for (size_t i = 0; i < good.size(); i += 3) {
        std::string x = good;
        x[i] = "<>/&\"\0x"[i % 7];
        (void)PropertyList::parse(std::string_view(x));
        (void)PropertyList::parse(std::string_view(good).substr(0, i));
    }
    EXPECT_TRUE(PropertyList::readDictionary(path("missing.plist")).isNull());
}

// The typed reads do not convert: an array read as a dictionary gives null, and so does the
// reverse. A bare string is neither, yet the untyped read returns it.
TEST_F(FilesTest, PropertyListTopLevelTypeMustMatch) {
    std::string f = path("t.plist");
    ASSERT_TRUE(PropertyList::write(f, Value::array({1})));
    EXPECT_TRUE(PropertyList::readDictionary(f).isNull());
    ASSERT_TRUE(PropertyList::write(f, sample()));
    EXPECT_TRUE(PropertyList::readArray(f).isNull());
    ASSERT_TRUE(PropertyList::write(f, Value("just text")));
    EXPECT_TRUE(PropertyList::readArray(f).isNull());
    EXPECT_TRUE(PropertyList::readDictionary(f).isNull());
    EXPECT_EQ(PropertyList::read(f).text(), "just text");
}

TEST_F(FilesTest, ValueWithNoneInsideIsNotWrittenAndFileUntouched) {
    std::string f = path("n.plist");
    ASSERT_TRUE(PropertyList::write(f, sample()));
    std::string before = contents(f);
    Value deep = sample();
    // lines[1] is the empty array from sample(), so the none sits two containers below the top and
    // a check of the outer level alone would miss it.
    deep["lines"][1].append(Value());  // a none deep inside an array
    Value topNone;
    // Tries a none deep inside and a none as the whole value, in both formats. The good file
    // written first must stay the same byte for byte.
    for (const Value* v : {&deep, &topNone}) {
        EXPECT_FALSE(PropertyList::hasPropertyListForm(*v));
        EXPECT_FALSE(PropertyList::write(f, *v));
        EXPECT_FALSE(PropertyList::write(f, *v, PropertyList::Format::Binary));
        EXPECT_EQ(contents(f), before);
    }
}

TEST_F(FilesTest, PropertyListReadsDatesAsUnixSeconds) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>when</key><date>2015-07-01T00:00:00Z</date><key>n</key><integer>-3</integer></dict></plist>)";
    Value v = PropertyList::parse(std::string_view(xml));
    ASSERT_TRUE(v.isDict());
    // The date is 16617 days after 1 January 1970, and 16617 * 86400 = 1435708800. The Z means
    // UTC, so the local time zone must not shift it.
    EXPECT_DOUBLE_EQ(v["when"].doubleValue(), 1435708800.0);
    EXPECT_EQ(v["n"].intValue(), -3);
}

TEST_F(FilesTest, LeftoverTemporariesOfKilledWritesAreRemovedAndNothingElse) {
    auto write = [](const std::string& p) { ASSERT_TRUE(FileIO::writeFileAtomically(p, std::string_view("x"))); };
    // Asking for these paths also makes the folders, which the writes below need.
    const std::string docs = AppHome::documentsPath(), prefs = AppHome::preferencesPath();
    // what a kill between create and rename leaves: "NAME.tmp-" and six letters or digits
    const std::vector<std::string> leftovers = {docs + "/line.out.tmp-a1B2c3", prefs + "/app.plist.tmp-ZZZZZZ",
                                                m_root + "/Documentsstore.plist.tmp-000000"};
    // Near misses that must stay: three and seven characters after the mark instead of six, no
    // name before ".tmp-", and six characters of which two are neither letter nor digit.
    const std::vector<std::string> kept = {docs + "/line.out", docs + "/notes.tmp-abc", docs + "/x.tmp-abcdefg",
                                           docs + "/.tmp-abcdef", docs + "/photo.tmp-ab!d_f"};
    for (const auto& p : leftovers) write(p);
    for (const auto& p : kept) write(p);
    std::filesystem::create_symlink(docs, m_root + "/loop");  // links are not followed
    // The three leftovers lie in the root, in Documents and in Library/Preferences, so the search
    // has to go down into subfolders. The result is the number of files removed.
    EXPECT_EQ(FileIO::removeLeftoverTemporaries(m_root), leftovers.size());
    for (const auto& p : leftovers) EXPECT_FALSE(FileIO::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(FileIO::exists(p)) << p;
    // A folder that does not exist counts as nothing to remove, not as an error.
    EXPECT_EQ(FileIO::removeLeftoverTemporaries(m_root + "/no-such-folder"), 0u);
}
