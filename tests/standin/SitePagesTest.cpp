// The operator's pages and the partners' placeholders the app opens.

#include "StandinFixture.h"
#include "platform/core/Settings.h"

namespace qy::standin::test {
namespace {

using platform::Value;

// Cuts out what lies between the first "<title>" and the first "</title>"; the 7 is the length of
// the opening tag. In "<title>ab</title>" a is 0 and b is 9, so two characters are taken from
// position 7. With either tag missing the result is "", the same as for an empty title, so the
// tests below take "" as a page without a title.
std::string titleOf(const std::string& html) {
    size_t a = html.find("<title>");
    size_t b = html.find("</title>");
    return a == std::string::npos || b == std::string::npos ? "" : html.substr(a + 7, b - a - 7);
}

TEST_F(StandinTest, EveryPageTheAppOpensIsAnHtmlPageWithATitle) {
    const std::vector<std::string> paths = {
        "/Mobile/Mobile_Index_swiper.aspx", "/Mobile/Mobile_Index_swiper2.aspx", "/Mobile/MobileNotice.aspx",
        "/Mobile/MobileNotice.aspx?ArticleIDs=101,103", "/Mobile/MobileCommunity.aspx", "/Mobile/MobileRentCar.aspx",
        "/mob_Customized_bus_service.aspx", "/Mobile/MoreContent/Aboutus.aspx", "/Mobile/MoreContent/Function.aspx",
        "/Mobile/MoreContent/Help.aspx", "/share.html", "/Mobile/Suggestion.aspx", "/iosinstall/install.html",
        "/Mobile/JX_Login.aspx", "/Mobile/MobileBusSearch/Busrules.aspx", "/Mobile/MobileBusSearch/BusEvaluation.aspx",
        "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/102", "/ticket/clientLogin?type=1&userId=T10001&password=x",
        "/main", "/taxi/?method=toMainPage&apikey=k&name=a&phone=1&deviceId=d", "/taxi",
        "/partner/repair/hmpvqkr/weixin/jqm.php", "/partner/travel/Mobile/", "/partner/shop/"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        auto res = client->Get(path.c_str());
        // A request that got no answer ends the whole test here, because the next lines read
        // through res.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_FALSE(titleOf(res->body).empty());
    }
    // An address nobody serves must still answer with a titled page, so a title alone does not
    // prove that a page exists.
    auto missing = client->Get("/Mobile/NoSuchPage.aspx");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_FALSE(titleOf(missing->body).empty());
}

// Every address setting aimed at the stand-in is a page of its own, not the not-found page.
TEST_F(StandinTest, EveryAddressTheSettingsNameIsServed) {
    auto& settings = platform::Settings::shared();
    // Has to come before the list below is built: the port is a free one picked at start, and the
    // addresses are read from the settings afterwards.
    settings.pointAtServiceRoot(server.baseUrl());
    const std::vector<std::string> addresses = {
        settings.operatorSiteUrl(), settings.repairPartnerUrl(), settings.travelSiteUrl(),
        settings.shopSiteUrl(),     settings.shopPageUrl(),      settings.ticketSiteUrl(),
        settings.ticketSearchPageUrl(), settings.taxiWebAppUrl(),
        // the home tiles' partner pages under them
        settings.repairPartnerUrl() + "/hmpvqkr/weixin/jqm.php", settings.travelSiteUrl() + "/Mobile/"};
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        // rfind with position 0 can match only at the very start, so this is a "starts with"
        // check. It must stop the test when it fails, as the next line cuts off that many
        // characters unseen.
        ASSERT_EQ(address.rfind(server.baseUrl(), 0), 0u);
        std::string path = address.substr(server.baseUrl().size());
        // An address equal to the base leaves an empty path, which is asked for as "/".
        auto res = client->Get(path.empty() ? "/" : path.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_NE(titleOf(res->body), "页面不存在");
        EXPECT_FALSE(titleOf(res->body).empty());
    }
}

TEST_F(StandinTest, NoticeListLinksEachNoticeAndMarksTheReadOnes) {
    auto res = client->Get("/Mobile/MobileNotice.aspx?ArticleIDs=101,103");
    ASSERT_TRUE(res);
    // The closing quote is part of what is searched for, so a link to a longer number that begins
    // with the same digits does not count.
    for (const char* id : {"101", "102", "103"})
        EXPECT_NE(res->body.find(std::string("/Mobile/MobileNotice/NoticeContent/tabid/125/ID/") + id + "\""),
                  std::string::npos);
    size_t read = 0;
    // Counts the marks by searching on from one byte past each find. Two are due, for 101 and 103
    // in ArticleIDs; 102 is listed without one.
    for (size_t pos = 0; (pos = res->body.find("已读", pos)) != std::string::npos; ++pos) ++read;
    EXPECT_EQ(read, 2u);

    auto notice = client->Get("/Mobile/MobileNotice/NoticeContent/tabid/125/ID/102");
    ASSERT_TRUE(notice);
    EXPECT_EQ(titleOf(notice->body), "18路临时改道通知");
    auto unknown = client->Get("/Mobile/MobileNotice/NoticeContent/tabid/125/ID/999");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST_F(StandinTest, PagesEscapeWhatTheAddressCarriesAndFollowTheData) {
    // The userId decodes to "<script>x" and has to come back as text, not as a tag.
    auto res = client->Get("/ticket/clientLogin?type=1&userId=%3Cscript%3Ex&password=p");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("<script>"), std::string::npos);
    EXPECT_NE(res->body.find("&lt;script&gt;x"), std::string::npos);

    // The changed pages go back through setData while the server runs, and the next request must
    // already show them, with ${baseUrl} in the text replaced by the server's own address.
    auto pages = server.data("pages");
    auto page = Value::dictionary();
    page.set("title", "新页面");
    page.set("text", "地址 ${baseUrl}");
    pages.set("/Mobile/MobileCommunity.aspx", page);
    server.setData("pages", pages);
    res = client->Get("/Mobile/MobileCommunity.aspx");
    ASSERT_TRUE(res);
    EXPECT_EQ(titleOf(res->body), "新页面");
    EXPECT_NE(res->body.find("地址 " + server.baseUrl()), std::string::npos);
}

}  // namespace
}  // namespace qy::standin::test
