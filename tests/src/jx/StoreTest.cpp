// The driving-school store beside Documents, the remembered school password, the student
// form and the stage rules.

#include <filesystem>

#include "jx/CommonParam.h"
#include "jx/TrainingStage.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "tests/src/jx/JxFixture.h"

namespace qy::testing {
namespace {

using platform::Log;
using platform::PropertyList;
using platform::Value;

Value dict(std::initializer_list<std::pair<const char*, Value>> entries) {
    auto d = Value::dictionary();
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

// The credential store cannot write while a directory stands where its file goes.
void breakCredentialStore() {
    std::filesystem::remove(platform::CredentialStore::storePath());
    std::filesystem::create_directories(platform::CredentialStore::storePath());
}

class StoreTest : public JxTest {};

TEST_F(StoreTest, StoreFileLiesBesideDocumentsAndReadersGetTheWrittenDictionaryItself) {
    EXPECT_EQ(storePath(), platform::AppHome::documentsPath() + "store.plist");
    EXPECT_TRUE(StoreListHelper::defaultStoreList().isNull());  // nothing yet

    // Read from the file while nothing was written this run; reading does not adopt it.
    ASSERT_TRUE(PropertyList::write(storePath(), dict({{"user", "S2024001"}, {"autoLogin", "NO"}})));
    Value read = StoreListHelper::defaultStoreList();
    EXPECT_EQ(read["user"], Value("S2024001"));
    EXPECT_TRUE(jxStoreList().isNull());
    EXPECT_FALSE(read.sameObject(StoreListHelper::defaultStoreList()));

    // A write makes the dictionary the store in memory: later readers get that very object.
    Value mine = dict({{"autoLogin", "YES"}});
    EXPECT_TRUE(StoreListHelper::keepDefaultPlist(mine));
    EXPECT_TRUE(StoreListHelper::defaultStoreList().sameObject(mine));
    EXPECT_EQ(StoreListHelper::readObjectForKey("autoLogin"), Value("YES"));
    EXPECT_EQ(storeFile(), mine);

    EXPECT_FALSE(StoreListHelper::writeToPlist("store", Value()));
    EXPECT_FALSE(StoreListHelper::writeToPlist("", mine));
}

TEST_F(StoreTest, CorruptOrForeignStoreFileReadsAsNone) {
    for (const char* text : {"not a property list", "<?xml version=\"1.0\"?><plist><array/></plist>", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(platform::FileIO::writeFileAtomically(storePath(), std::string_view(text)));
        EXPECT_TRUE(StoreListHelper::defaultStoreList().isNull());
    }
}

TEST_F(StoreTest, OldClearPasswordMovesToTheCredentialStoreOnce) {
    ASSERT_TRUE(PropertyList::write(storePath(), dict({{"user", "S2024002"}, {"password", "Jx#demo2"}, {"autoLogin", "YES"}})));
    Value read = StoreListHelper::defaultStoreList();
    EXPECT_FALSE(read.has("password"));
    EXPECT_FALSE(storeFile().has("password"));
    EXPECT_EQ(storeFile()["user"], Value("S2024002"));
    EXPECT_EQ(storedPassword(), "Jx#demo2");
    EXPECT_EQ(StoreListHelper::schoolPassword(), "Jx#demo2");
    // Nothing left to move: a later password is not overwritten by the old one.
    ASSERT_TRUE(StoreListHelper::saveSchoolPassword("newer"));
    StoreListHelper::defaultStoreList();
    EXPECT_EQ(StoreListHelper::schoolPassword(), "newer");
}

TEST_F(StoreTest, PasswordStaysInTheFileUntilTheCredentialStoreTakesIt) {
    ASSERT_TRUE(PropertyList::write(storePath(), dict({{"user", "S2024002"}, {"password", "Jx#demo2"}})));
    breakCredentialStore();
    Value read = StoreListHelper::defaultStoreList();
    EXPECT_EQ(storeFile()["password"], Value("Jx#demo2"));  // not lost
    EXPECT_EQ(StoreListHelper::schoolPassword(), "Jx#demo2");

    std::filesystem::remove_all(platform::CredentialStore::storePath());
    StoreListHelper::defaultStoreList();
    EXPECT_FALSE(storeFile().has("password"));
    EXPECT_EQ(storedPassword(), "Jx#demo2");
}

TEST_F(StoreTest, SomethingElseUnderThePasswordKeyIsDroppedNotMoved) {
    ASSERT_TRUE(PropertyList::write(storePath(), dict({{"user", "u"}, {"password", Value::array({Value("x")})}})));
    StoreListHelper::defaultStoreList();
    EXPECT_FALSE(storeFile().has("password"));
    EXPECT_FALSE(storedPassword());
}

TEST_F(StoreTest, FailedStoreWriteIsLoggedAndKeepsTheDictionaryInMemory) {
    std::filesystem::create_directories(storePath());  // nothing can be written there
    Log::setEnabled(true);
    Log::startCapture();
    Value store = dict({{"autoLogin", "NO"}});
    EXPECT_TRUE(StoreListHelper::keepDefaultPlist(store));  // accepted; the write fails later
    EXPECT_FALSE(platform::SaveQueue::shared().flush());
    platform::RunLoop::main().runUntilIdle();  // the failure is told on the main loop
    const std::string log = Log::takeCapture();
    Log::stopCapture();
    Log::clearEnabled();
    EXPECT_NE(log.find("could not write " + storePath()), std::string::npos) << log;
    EXPECT_TRUE(jxStoreList().sameObject(store));
    // Once the way is clear the kept dictionary is written.
    std::filesystem::remove(storePath());
    EXPECT_TRUE(platform::SaveQueue::shared().flush());
    EXPECT_EQ(storeFile(), store);
}

TEST_F(StoreTest, StudentFormCarriesTheStudentIdOnlyWhenThereIsOne) {
    CommonParam none;
    none.setStrStuId(Value());
    EXPECT_EQ(none.param().count(), 0u);

    seedSchoolLogin(jxLoginInfo(), Value("S2024004"), jxServiceUrl());
    CommonParam p = CommonParam::forCurrentStudent();
    EXPECT_EQ(p.param()["strStuId"], Value("S2024004"));
    EXPECT_EQ(p.strStuId(), Value("S2024004"));
    p.setStrStuId(Value());  // a later none leaves the form as it was
    EXPECT_EQ(p.param()["strStuId"], Value("S2024004"));
}

TEST_F(StoreTest, StageDecidesBookingAndEvaluation) {
    struct Case {
        Value state;  // the login record's "state"
        bool booking, evaluation;
    };
    const Case cases[] = {
        {dict({{"state", "场内训练"}}), true, false},
        {dict({{"state", "场外训练"}}), true, false},
        {dict({{"state", "场外训练满意度调查"}}), false, true},
        {dict({{"state", "场内满意度调查"}}), false, true},
        {dict({{"state", "科目一"}}), false, false},
        {dict({{"state", ""}}), false, false},
        {dict({{"state", 3}}), false, true},  // not a text: no stage
        {dict({}), false, true},
        {Value("场内"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.description());
        seedSchoolLogin(dict({{"loginSuccess", "Y"}, {"state", c.state}}), jxStudentId(), jxServiceUrl());
        EXPECT_EQ(stageAllowsBooking(jxTrainingStage()), c.booking);
        EXPECT_EQ(stageAllowsEvaluation(jxTrainingStage()), c.evaluation);
    }
    logoutSchool();
    EXPECT_FALSE(jxTrainingStage());
}

}  // namespace
}  // namespace qy::testing
