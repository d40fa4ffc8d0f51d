// The version check, usage events and the small helpers of Lang.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ServiceTestSupport.h"
#include "net/TongjiAsk.h"
#include "platform/core/Bundle.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/PropertyList.h"
#include "platform/view/View.h"
#include "shell/Lang.h"
#include "ui/BaseViewController.h"

namespace servicetest {
namespace {

using qy::standin::Fields;

class LangTongjiTest : public ServiceLayerTest {
protected:
    void TearDown() override {
        platform::DeviceProfile::reset();
        ServiceLayerTest::TearDown();
    }
};

// A page that asks through its requests and writes down what it hears.
class VersionPage : public qy::BaseViewController, public JsonErrorPage {
public:
    explicit VersionPage(EventLog log) : JsonErrorPage("more", std::move(log)) {}
};

TEST_F(LangTongjiTest, CheckUpdatePostsOsTypeRightAfterTheRoot) {
    auto page = std::make_shared<VersionPage>(log);
    qy::Lang::checkUpdate(page->requests());
    ASSERT_TRUE(waitForEvents(1));
    auto sent = server().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The file name follows the root path directly. The statistics request further down has a
    // slash of its own between the two.
    EXPECT_EQ(sent[0].target, rootPath() + "check_update.jsp");
    EXPECT_EQ(sent[0].form, (Fields{{"os_type", "ios"}}));
    EXPECT_EQ(log->at(0).kind, "json");
    EXPECT_EQ(log->at(0).address, root() + "check_update.jsp");
    EXPECT_TRUE(log->at(0).json["version"].isText());
    EXPECT_TRUE(log->at(0).json.has("versionText"));
}

TEST_F(LangTongjiTest, UsageEventFormStopsAtTheFirstMissingValue) {
    struct Case {
        const char* what;
        Value item, value;
        const char* systemVersion;
        Fields form;
    } cases[] = {
        {"launch on 7.0", "客户端启动", "iPhone5", "7.0",
         {{"item", "客户端启动"}, {"itemValue", "iPhone5"}, {"type", "IOS"}, {"osVersion", "7.000000"}, {"model", "iphone5"}}},
        {"three-part version", "打开模块", "更多内容", "8.4.1",
         {{"item", "打开模块"}, {"itemValue", "更多内容"}, {"type", "IOS"}, {"osVersion", "8.400000"}, {"model", "iphone5"}}},
        {"7.1 read as a float", "线路点击", "1路", "7.1",
         {{"item", "线路点击"}, {"itemValue", "1路"}, {"type", "IOS"}, {"osVersion", "7.100000"}, {"model", "iphone5"}}},
        {"value missing", "站点点击", Value(), "8.4", {{"item", "站点点击"}}},
        {"item missing", Value(), "x", "8.4", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().clearRequests();
        platform::DeviceProfile profile;
        profile.systemVersion = c.systemVersion;
        // Has to be set before myAsk, which puts the system version into the form.
        platform::DeviceProfile::setCurrent(profile);

        auto ask = std::make_shared<qy::TongjiAsk>();
        std::weak_ptr<qy::TongjiAsk> weak = ask;
        ask->myAsk(c.item, c.value);
        // Gives up the test's only strong reference while the request is still under way.
        ask.reset();
        // Its own delegate: the request keeps it until the reply is in.
        EXPECT_FALSE(weak.expired());
        ASSERT_TRUE(waitUntil([] { return server().requestCount() >= 1; }));
        // The request must also let go of the object once the reply is in; if the two kept each
        // other, it would never expire.
        ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
        auto sent = server().requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, rootPath() + "/common/statistic");
        EXPECT_EQ(sent[0].form, c.form);
    }
}

TEST_F(LangTongjiTest, AppVersionIsTheBundleVersionUnchanged) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qy-bundle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The blanks and the final zero would show any tidying: trimming loses the blanks, and reading
    // the text as a number turns 1.10 into 1.1.
    ASSERT_TRUE(platform::PropertyList::write((dir / "Info.plist").string(),
                                              Value::dictionary({{"CFBundleVersion", " 1.10 "}})));
    platform::Bundle::setMainRoot(dir.string());
    EXPECT_EQ(qy::Lang::appVersion(), " 1.10 ");
    // The root is put back before the directory goes, so the last check reads the default bundle
    // and not a deleted one.
    platform::Bundle::setMainRoot("");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(qy::Lang::appVersion(), platform::Bundle::main().infoDictionary()["CFBundleVersion"].text());
}

TEST(Lang, RoundCornerGivesBorderRadiusAndClipping) {
    platform::View view(platform::Rect(0, 0, 100, 40));
    qy::Lang::roundCorner(view, 5);
    // Width 1 and gray are the defaults when only a radius is given. Clipping is needed as well,
    // since a corner radius by itself does not cut off the content.
    EXPECT_EQ(view.layer().borderWidth, 1.0);
    EXPECT_EQ(view.layer().borderColor, platform::Color::gray());
    EXPECT_EQ(view.layer().cornerRadius, 5.0);
    EXPECT_TRUE(view.layer().masksToBounds);

    qy::Lang::roundCorner(view, 8, platform::Color::red(), 2);
    EXPECT_EQ(view.layer().borderColor, platform::Color::red());
    EXPECT_EQ(view.layer().borderWidth, 2.0);
    EXPECT_EQ(view.layer().cornerRadius, 8.0);
}

TEST(Lang, FormatWritesTheLocalDateWithThePattern) {
    // Single-digit parts show the padding: MM gives 03 and HH gives 08, while M and d give 3 and
    // 7. The Chinese characters in the pattern pass through as they are.
    auto date = platform::CalendarClock::fromLocal(2015, 3, 7, 8, 5, 9);
    ASSERT_TRUE(date);
    EXPECT_EQ(qy::Lang::format(*date, "yyyy-MM-dd"), "2015-03-07");
    EXPECT_EQ(qy::Lang::format(*date, "HH:mm:ss"), "08:05:09");
    EXPECT_EQ(qy::Lang::format(*date, "M月d日"), "3月7日");
}

TEST(Lang, CopyDictionaryCopiesTheContainersInside) {
    // None stays none and does not become an empty dictionary.
    EXPECT_TRUE(qy::Lang::copyDictionary(Value()).isNull());
    Value inner = Value::array({1, 2});
    Value d = Value::dictionary({{"list", inner}, {"name", "x"}});
    Value c = qy::Lang::copyDictionary(d);
    EXPECT_EQ(c, d);
    EXPECT_FALSE(c.sameObject(d));
    // Equal in content but another object, so a change to the original list does not reach the
    // copy.
    EXPECT_FALSE(c["list"].sameObject(inner));
}

}  // namespace
}  // namespace servicetest
