/*
 * Checks how the bundle finds its resources and picks images by scale, how a device profile is
 * parsed and reset, and how the vendor id is kept in a home folder. The bundle root, the current
 * profile and the app home are process-wide, so the tests that change them point them at temporary
 * folders or put defaults back. Image lookup reads the current profile, so a test sets the profile
 * before asking for an image. New vendor ids pass through the save queue, which is flushed before
 * a test looks at the file or deletes its folder.
 */
#include <gtest/gtest.h>

#include "TempHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"

#include <string>
#include <vector>

using namespace platform;

namespace {
// A minimal PNG header: signature, IHDR length and type, width, height.
std::string pngHeader(uint32_t w, uint32_t h) {
    // The length is given because the literal holds zero bytes: without it the string would end
    // after the 8 signature bytes. Signature 8, chunk length 4 and type 4 make 16.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Both sizes go out as four bytes, highest first, as PNG requires: 40 becomes 00 00 00 28 in
    // hex.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    // Again an explicit length, because of the zeros. The result is 16 + 8 + 5 = 29 bytes with no
    // pixel data, enough for reading the size but not a picture to decode.
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}
}  // namespace

// Builds a small bundle under the temporary home's res folder. secret.txt is put one level above
// it, so that it exists on disk but lies outside the bundle.
class BundleTest : public coretest::TempHomeTest {
protected:
    void SetUp() override {
        // The base goes first, as the lines below build their paths on its m_root.
        TempHomeTest::SetUp();
        Bundle::setMainRoot(m_root + "/res");
        for (auto [file, text] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"res/ui/MainViewController.json", "{}"},
                 {"res/images/back.png", pngHeader(20, 10)},
                 {"res/images/back@2x.png", pngHeader(40, 20)},
                 {"res/images/only3@3x.png", pngHeader(30, 30)},
                 {"res/images/plain.png", pngHeader(5, 5)},
                 {"res/mapapi.bundle/images/icon_center_point.png", pngHeader(8, 8)},
                 {"res/about.html", "<html/>"},
                 {"secret.txt", "outside"},
             }) {
            // The parent folder is cut off at the last slash and made first, since the atomic
            // write does not create missing folders.
            FileIO::createDirectories(path(file).substr(0, path(file).rfind('/')));
            ASSERT_TRUE(FileIO::writeFileAtomically(path(file), std::string_view(text)));
        }
        // This plist holds a version but no identifier, so the identifier test has to take the
        // fallback.
        ASSERT_TRUE(FileIO::writeFileAtomically(path("res/Info.plist"),
            std::string_view("<plist version=\"1.0\"><dict><key>CFBundleVersion</key><string>9.9</string></dict></plist>")));
    }
    void TearDown() override {
        // An empty root ends the use of the temporary folder; BundleShipped below uses the same
        // call to reach the shipped Info.plist.
        Bundle::setMainRoot({});
        DeviceProfile::reset();
        TempHomeTest::TearDown();
    }
};

TEST_F(BundleTest, ResourcesAndInterfaceFilesAreFoundOnlyInsideTheBundle) {
    Bundle& b = Bundle::main();
    EXPECT_EQ(b.version(), "9.9");
    EXPECT_EQ(b.identifier(), "com.tarnex.qingyu");  // fallback when Info.plist lacks it
    EXPECT_EQ(b.pathForInterfaceFile("MainViewController"), m_root + "/res/ui/MainViewController.json");
    EXPECT_FALSE(b.pathForInterfaceFile("NoSuchPage"));
    EXPECT_TRUE(b.hasResource("about", "html"));
    // The extension may be part of the name, or be passed with or without its dot; all three forms
    // lead to about.html.
    EXPECT_TRUE(b.hasResource("about.html", ""));
    EXPECT_TRUE(b.hasResource("about", ".html"));
    // The extension must match in full: htm does not find about.html.
    EXPECT_FALSE(b.hasResource("about", "htm"));
    EXPECT_FALSE(b.hasResource("ui", ""));  // a folder is not a resource
    // From res, "../secret" plus txt is the real file secret.txt, so only the rule against leaving
    // the bundle makes this fail. The next two lines try the same escape through the folder
    // argument and through the image lookup.
    EXPECT_FALSE(b.hasResource("../secret", "txt"));
    EXPECT_FALSE(b.pathForResource("secret", "txt", ".."));
    EXPECT_FALSE(b.pathForImage("../../secret.txt"));
}

// A missing variant is no failure while another one exists: at scale 2 only3 comes from its @3x
// file, and at scale 3 plain.png is used with a file scale of 1. The returned scale belongs to the
// file found, not to the device.
TEST_F(BundleTest, ImagesPreferTheDeviceScale) {
    struct Case {
        double scale;
        const char* name;
        const char* file;  // relative to res/, empty when absent
        double fileScale;
    } cases[] = {
        {2, "back", "images/back@2x.png", 2},
        {2, "back.png", "images/back@2x.png", 2},
        {1, "back", "images/back@2x.png", 2},  // sharper variant before the plain one
        {2, "only3", "images/only3@3x.png", 3},
        {3, "plain.png", "images/plain.png", 1},
        {2, "mapapi.bundle/images/icon_center_point.png", "mapapi.bundle/images/icon_center_point.png", 1},
        {2, "missing", "", 0},
        {2, "", "", 0},
    };
    for (auto& c : cases) {
        DeviceProfile p;
        p.scale = c.scale;
        DeviceProfile::setCurrent(p);
        auto r = Bundle::main().imageResource(c.name);
        // An empty file name in the table marks a row where no image may be found, so there is no
        // path to compare.
        if (!*c.file) {
            EXPECT_FALSE(r) << c.name;
            continue;
        }
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->path, m_root + "/res/" + c.file) << c.name << " @" << c.scale;
        EXPECT_EQ(r->scale, c.fileScale) << c.name;
    }
    EXPECT_EQ(Bundle::pngPixelSize(m_root + "/res/images/back@2x.png"), std::make_pair(40, 20));
    EXPECT_FALSE(Bundle::pngPixelSize(m_root + "/res/about.html"));
}

TEST(BundleShipped, InfoPlistCarriesTheAppVersionAndIdentity) {
    Bundle::setMainRoot({});
    Value info = Bundle::main().infoDictionary();
    EXPECT_EQ(info["CFBundleVersion"].text(), "2.3.1");
    EXPECT_EQ(info["CFBundleIdentifier"].text(), "com.tarnex.qingyu");
    EXPECT_EQ(info["CFBundleDisplayName"].text(), "晴屿");
    EXPECT_FALSE(info["CFBundleShortVersionString"].text().empty());
}

// The form is WIDTHxHEIGHT, then an optional @scale and an optional ,version. Left out, they
// become 2 and 8.4; a separator with nothing after it is refused. The x may be a capital, and the
// scale may end in x.
TEST(DeviceProfileTest, ParseTheDeviceFlag) {
    struct Case {
        const char* text;
        bool ok;
        double w, h, scale;
        const char* version;
        double versionNumber;
    } cases[] = {
        {"320x480@2,7.1", true, 320, 480, 2, "7.1", 7.1},
        {"320x568@2,8.4", true, 320, 568, 2, "8.4", 8.4},
        {"375x667@2x,9.3.5", true, 375, 667, 2, "9.3.5", 9.3},
        {"320x480", true, 320, 480, 2, "8.4", 8.4},
        {"320x480@1", true, 320, 480, 1, "8.4", 8.4},
        {"320X568,6", true, 320, 568, 2, "6", 6},
        {"", false, 0, 0, 0, "", 0},
        {"320", false, 0, 0, 0, "", 0},
        {"x480", false, 0, 0, 0, "", 0},
        {"320x480@", false, 0, 0, 0, "", 0},
        {"320x480@0", false, 0, 0, 0, "", 0},
        {"320x480,", false, 0, 0, 0, "", 0},
        {"320x480,seven", false, 0, 0, 0, "", 0},
        {"-320x480", false, 0, 0, 0, "", 0},
        {"320x480@2,7.1,extra", false, 0, 0, 0, "", 0},
    };
    for (auto& c : cases) {
        auto p = DeviceProfile::parse(c.text);
        ASSERT_EQ(p.has_value(), c.ok) << c.text;
        // A refused text gives no profile, so the zeros in its row are not compared.
        if (!p) continue;
        EXPECT_EQ(p->screenWidth, c.w) << c.text;
        EXPECT_EQ(p->screenHeight, c.h) << c.text;
        EXPECT_EQ(p->scale, c.scale) << c.text;
        EXPECT_EQ(p->systemVersion, c.version) << c.text;
        // The number keeps only the first two parts of the version: 9.3.5 becomes 9.3, while the
        // text stays whole.
        EXPECT_DOUBLE_EQ(p->systemVersionNumber(), c.versionNumber) << c.text;
    }
}

TEST(DeviceProfileTest, DefaultsAndReset) {
    // Height, scale and version here all differ from the defaults, so the checks after the reset
    // cannot pass on leftover values.
    DeviceProfile::setCurrent(*DeviceProfile::parse("320x480@1,7.0"));
    EXPECT_EQ(DeviceProfile::current().screenHeight, 480);
    DeviceProfile::reset();
    const DeviceProfile& d = DeviceProfile::current();
    EXPECT_EQ(d.systemVersion, "8.4");
    EXPECT_DOUBLE_EQ(d.systemVersionNumber(), 8.4);
    EXPECT_EQ(d.screenWidth, 320);
    EXPECT_EQ(d.screenHeight, 568);
    EXPECT_EQ(d.scale, 2);
    EXPECT_EQ(d.machine, "iPhone6,2");
    EXPECT_EQ(d.idiom, "phone");
    EXPECT_TRUE(d.multitaskingSupported);
}

// Needs a temporary home because the id is stored in the home's Library folder.
class VendorIdTest : public coretest::TempHomeTest {};

TEST_F(VendorIdTest, StablePerHomeAndRepairedWhenCorrupt) {
    std::string id = DeviceProfile::current().vendorIdentifier();
    ASSERT_EQ(id.size(), 36u);
    // In a UUID the groups of 8 and 4 digits and their two dashes take positions 0 to 13, so
    // position 14 is the version digit; 4 means a random id.
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(DeviceProfile::current().vendorIdentifier(), id);

    std::string firstHome = m_root;
    std::string other = coretest::makeTempDir();
    AppHome::setRoot(other);
    std::string otherId = DeviceProfile::current().vendorIdentifier();
    EXPECT_NE(otherId, id);
    // the other home's id is written off the main loop: let it land before the folder goes
    ASSERT_TRUE(SaveQueue::shared().flush());
    std::filesystem::remove_all(other);

    // Going back to the first home must bring back its first id, so an id may not be remembered
    // for the process regardless of the home.
    AppHome::setRoot(firstHome);
    EXPECT_EQ(DeviceProfile::current().vendorIdentifier(), id);
    // Text that is not an id must be replaced by a new full-length one, which then stays the same
    // on the next call.
    ASSERT_TRUE(FileIO::writeFileAtomically(AppHome::libraryPath() + "/device-vendor-id", std::string_view("junk")));
    std::string fresh = DeviceProfile::current().vendorIdentifier();
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_EQ(DeviceProfile::current().vendorIdentifier(), fresh);
}

TEST_F(VendorIdTest, ANewIdIsWrittenOffTheMainLoopAndAnsweredMeanwhile) {
    std::vector<std::string> mainLoopSyncs;
    FileIO::setMainLoopSyncHook([&](const std::string& path) { mainLoopSyncs.push_back(path); });
    std::string id;
    // Running the call as a task makes it count as main loop work, so a sync to disk inside it
    // would reach the hook.
    RunLoop::main().runAsTask([&] { id = DeviceProfile::current().vendorIdentifier(); });
    // The hook holds a reference to a local vector, so it is taken out before that vector goes.
    FileIO::setMainLoopSyncHook(nullptr);
    EXPECT_TRUE(mainLoopSyncs.empty());
    EXPECT_EQ(DeviceProfile::current().vendorIdentifier(), id) << "the same id before it is on disk";
    ASSERT_TRUE(SaveQueue::shared().flush());
    // After the flush the file holds the id and one line break.
    EXPECT_EQ(FileIO::readText(AppHome::libraryPath() + "/device-vendor-id"), id + "\n");
}
