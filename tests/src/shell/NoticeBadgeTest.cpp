#include <gtest/gtest.h>

#include <optional>

#include "net/WebServiceAsk.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/geometry/TextMetrics.h"
#include "shell/NoticeRead.h"
#include "shell/WebController.h"
#include "tests/src/shell/HomeFixture.h"
#include "ui/ListFile.h"

using namespace platform;
using namespace qy;

namespace {

const std::string kNoticePath = "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/";

class NoticeBadgeTest : public qy::testing::HomeTest {
protected:
    // The server's notices, by id.
    void serveNotices(const std::vector<std::string>& ids) {
        auto list = Value::array();
        for (const auto& id : ids)
            list.append(Value::dictionary({{"id", id}, {"title", "通知" + id}, {"date", "2024-05-0" + id}, {"content", "内容"}}));
        standin().setData("notices", list);
    }
    static void writeReadIds(const std::vector<std::string>& ids) {
        auto list = Value::array();
        for (const auto& id : ids) list.append(Value(id));
        ASSERT_TRUE(ListFile::writeList(NoticeRead::kFileName, list));
    }
    static std::vector<std::string> readIds() {
        std::vector<std::string> out;
        const Value ids = NoticeRead::readIds();  // items() refers into it
        for (const auto& v : ids.items()) out.push_back(v.stringValue());
        return out;
    }

    std::shared_ptr<ImageView> badge() { return home()->noticeCell()->noticebg(); }
    std::shared_ptr<Label> badgeLabel() {
        return std::dynamic_pointer_cast<Label>(badge()->viewWithTag(MainViewController::kBadgeLabelTag));
    }
    // What a person sees on the notices tile (on the grid's second page): "" for no badge,
    // "•" for the badge without a number, else the number.
    std::string shownBadge() {
        if (home()->gridScroll()->contentOffset().x == 0) showGridPage(1);
        if (!driver().isVisible(badge())) return "";
        auto label = badgeLabel();
        return label ? label->text() : "•";
    }

    // Opens the notices tile and waits until the list page has loaded.
    std::shared_ptr<WebController> openNotices() {
        tapTile(MainViewController::kNoticesTag);
        auto page = std::dynamic_pointer_cast<WebController>(top());
        if (!page) return nullptr;
        waitFor([&] { return !page->web()->isLoading() && !page->web()->URL().empty(); });
        return page;
    }
};

TEST_F(NoticeBadgeTest, CountsUnreadNoticesAndHidesOnceAllAreRead) {
    serveNotices({"5", "6", "7"});
    writeReadIds({"5", "7"});
    auto page = launchHome();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->noticeIdCount());
    EXPECT_EQ(*page->noticeIdCount(), 3u);
    EXPECT_EQ(shownBadge(), "1") << screen();

    // the badge: "dot.png" stretched around the number, white system 16 text
    auto label = badgeLabel();
    ASSERT_TRUE(label);
    const double w = TextMetrics::measure("1", Font::system(16), Size{10000, 18}, LineBreakMode::CharWrap).width;
    EXPECT_GT(w, 0);
    EXPECT_EQ(label->frame(), Rect(8, 3, w, 18));
    EXPECT_EQ(label->textColor(), Color::white());
    EXPECT_EQ(label->font(), Font::system(16));
    EXPECT_DOUBLE_EQ(badge()->frame().width(), w + 15);
    ASSERT_TRUE(badge()->image());
    EXPECT_EQ(badge()->image()->name, "dot.png");
    EXPECT_EQ(badge()->image()->capInsets, (EdgeInsets{0, 12, 0, 12}));

    // a person opens the notices, reads notice 6 and comes back: nothing is unread
    auto notices = openNotices();
    ASSERT_TRUE(notices) << screen();
    EXPECT_EQ(notices->title(), "通知公告");
    EXPECT_EQ(notices->URL(), site() + "/Mobile/MobileNotice.aspx?ArticleIDs=5,7");
    auto listRequests = standin().requestsFor("MobileNotice.aspx");
    ASSERT_FALSE(listRequests.empty());
    EXPECT_EQ(standin::fieldValue(listRequests.back().queryFields, "ArticleIDs"), "5,7");

    ASSERT_TRUE(driver().followLink(notices->web(), site() + kNoticePath + "6"));
    ASSERT_TRUE(waitFor([&] { return notices->web()->URL() == site() + kNoticePath + "6"; }));
    EXPECT_EQ(readIds(), (std::vector<std::string>{"5", "7", "6"}));
    // not recounted while the home screen is away
    EXPECT_FALSE(badge()->isHidden());
    EXPECT_EQ(badgeLabel()->text(), "1");

    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    ASSERT_EQ(top(), page) << screen();
    EXPECT_EQ(shownBadge(), "") << screen();
    EXPECT_FALSE(page->need());

    // the next visit names every read notice
    notices = openNotices();
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->URL(), site() + "/Mobile/MobileNotice.aspx?ArticleIDs=5,7,6");
}

struct ReadFileCase {
    std::string name;
    std::optional<std::string> file;  // the bytes of "noticeread.out"; none: no file
    std::string badge;
    std::string query;  // after the notices address
};

class NoticesAddressTest : public NoticeBadgeTest, public ::testing::WithParamInterface<ReadFileCase> {};

TEST_P(NoticesAddressTest, NamesTheReadNotices) {
    const auto& c = GetParam();
    serveNotices({"5", "6", "7"});
    if (c.file) {
        std::string path = AppHome::documentsPath() + "/" + NoticeRead::kFileName;
        ASSERT_TRUE(FileIO::writeFileAtomically(path, *c.file));
    }
    auto page = launchHome();
    ASSERT_TRUE(page);
    EXPECT_EQ(shownBadge(), c.badge) << screen();
    auto notices = openNotices();
    ASSERT_TRUE(notices) << screen();
    EXPECT_EQ(notices->URL(), site() + "/Mobile/MobileNotice.aspx" + c.query);
    EXPECT_EQ(notices->web()->URL(), notices->URL());
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoticesAddressTest,
    ::testing::Values(ReadFileCase{"NoFile", std::nullopt, "3", ""},
                      ReadFileCase{"EmptyList", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array/></plist>)",
                                   "3", ""},
                      ReadFileCase{"TwoRead", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>5</string><string>7</string></array></plist>)",
                                   "1", "?ArticleIDs=5,7"},
                      // a broken file reads as nothing read, and nothing is lost by reading it
                      ReadFileCase{"Corrupt", "<plist><array><string>5</str", "3", ""},
                      // ids come from page addresses; none can add a field to the query
                      ReadFileCase{"OddId", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>5&amp;x=1</string></array></plist>)",
                                   "3", "?ArticleIDs=5%26x%3D1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(NoticeBadgeTest, RecountsOnEveryReplyOfAnyShape) {
    auto page = launchHome();
    ASSERT_TRUE(page);
    const std::string address = WebServiceAsk::webServiceBaseUrl() + "common/getNoticeNum";
    auto reply = [](Value ids) {
        auto result = Value::dictionary();
        if (ids) result.set("ids", ids);
        return Value::dictionary({{"status", "200"}, {"result", result}});
    };
    struct Case {
        std::string name;
        Value reply;
        std::vector<std::string> read;
        std::string badge;
    };
    const Case cases[] = {
        {"one unread", reply("5,6,7"), {"5", "7"}, "1"},
        {"all read", reply("5,6,7"), {"5", "6", "7"}, ""},
        {"none read", reply("5,6,7"), {}, "3"},
        {"more digits", reply("5,6,7,8,9,10,11,12,13,14,15"), {}, "11"},
        {"read notices no longer listed", reply("8"), {"5", "6", "7"}, "1"},
        {"an id read twice counts twice", reply("5,6"), {"5", "5"}, ""},
        {"never below nothing", reply("5"), {"5", "5", "5"}, ""},
        {"empty pieces name nothing", reply("5,,6"), {}, "2"},
        {"no notices", reply(""), {}, ""},
        {"a number", reply(8), {}, "1"},
        {"no ids", reply(Value()), {}, ""},
        {"ids not text", reply(Value::array({Value("5")})), {}, ""},
        {"no result", Value::dictionary({{"status", "500"}}), {}, ""},
        {"an array", Value::array({Value("5")}), {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeReadIds(c.read);
        page->requestJsonFinished(c.reply, address);
        EXPECT_EQ(shownBadge(), c.badge) << screen();
        // one number label, however often the badge is recounted
        int labels = 0;
        for (const auto& sub : badge()->subviews()) labels += sub->tag() == MainViewController::kBadgeLabelTag;
        EXPECT_EQ(labels, 1);
    }

    // a reply that is not JSON says nothing: the badge stays as it is
    page->requestJsonFinished(reply("5"), address);
    writeReadIds({});
    page->requestJsonFinished(Value(), address);
    EXPECT_EQ(shownBadge(), "1");
}

class FailedCountTest : public NoticeBadgeTest, public ::testing::WithParamInterface<bool> {};

// Before any count the notices tile shows its badge background without a number; a count
// that fails or is not JSON leaves it so.
TEST_P(FailedCountTest, LeavesTheBadgeWithoutNumber) {
    standin::Fault fault;
    fault.dropConnection = GetParam();
    fault.notJson = !GetParam();
    standin().setFault("common/getNoticeNum", fault);
    auto page = launchHome();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->noticeIdCount());
    EXPECT_EQ(shownBadge(), "•") << screen();
    ASSERT_TRUE(badge()->image());
    EXPECT_EQ(badge()->image()->name, "red_rote.png");
    EXPECT_FALSE(driver().hasAlert());
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedCountTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dropped" : "NotJson"; });

}  // namespace
