// The operator's web site and the placeholders of the partners' sites. Static pages come
// from the "pages" data set (path → title and text), so a test can change them; the
// notices list and each notice page are made from the "notices" set.

#include "standin/Forms.h"
#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

using platform::Value;

const std::string kNoticeContent = "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/";

Reply staticPage(StandinServer& server, const Request& r) {
    std::string path = percentDecode(r.path);
    Value page = server.data("pages")[path];
    // Partner sites and placeholders are reached with and without a final slash.
    if (!page && path.size() > 1 && path.back() == '/') page = server.data("pages")[path.substr(0, path.size() - 1)];
    if (!page) return Reply::html(htmlDocument("页面不存在", "<p>页面不存在：" + htmlEscape(path) + "</p>"), 404);
    std::string body = "<h3>" + htmlEscape(page["title"].stringValue()) + "</h3>\n";
    const Value text = page["text"];
    const Value links = page["links"];
    for (const auto& paragraph : text.isArray() ? text.items() : Value::Items{text})
        body += "<p>" + htmlEscape(server.expand(paragraph.stringValue())) + "</p>\n";
    for (const auto& link : links.items())
        body += "<p><a href=\"" + htmlEscape(server.expand(link["href"].stringValue())) + "\">" +
                htmlEscape(link["text"].stringValue()) + "</a></p>\n";
    return Reply::html(htmlDocument(page["title"].stringValue(), body));
}

// The notices list; "ArticleIDs" names the notices this phone has read.
Reply noticeList(StandinServer& server, const Request& r) {
    std::string read = "," + r.field("ArticleIDs") + ",";
    std::string body = "<h3>通知公告</h3>\n<ul>\n";
    const Value notices = server.data("notices");  // items() refers into it
    for (const auto& notice : notices.items()) {
        std::string id = notice["id"].stringValue();
        bool seen = read.find("," + id + ",") != std::string::npos;
        body += "<li><a href=\"" + htmlEscape(kNoticeContent + id) + "\">" + htmlEscape(notice["title"].stringValue()) +
                "</a> " + htmlEscape(notice["date"].stringValue()) + (seen ? " (已读)" : "") + "</li>\n";
    }
    body += "</ul>";
    return Reply::html(htmlDocument("通知公告", body));
}

Reply noticeContent(StandinServer& server, const Request& r) {
    std::string id = percentDecode(r.path.substr(std::min(r.path.size(), kNoticeContent.size())));
    while (!id.empty() && id.back() == '/') id.pop_back();
    const Value notices = server.data("notices");  // items() refers into it
    for (const auto& notice : notices.items()) {
        if (notice["id"].stringValue() != id) continue;
        std::string body = "<h3>" + htmlEscape(notice["title"].stringValue()) + "</h3>\n<p>" +
                           htmlEscape(notice["date"].stringValue()) + "</p>\n<p>" +
                           htmlEscape(notice["content"].stringValue()) + "</p>";
        return Reply::html(htmlDocument(notice["title"].stringValue(), body));
    }
    return Reply::html(htmlDocument("通知公告", "<p>该公告不存在</p>"), 404);
}

// The ticket site's sign-in: a placeholder that only says who signed in.
Reply ticketSignIn(const Request& r) {
    std::string user = r.field("userId");
    std::string body = "<h3>晴屿e站</h3>\n<p>" +
                       (user.empty() ? std::string("请先登录") : "欢迎，" + htmlEscape(user)) + "</p>";
    return Reply::html(htmlDocument("晴屿e站", body));
}

Reply taxiApp(const Request& r) {
    std::string body = "<h3>晴屿e的</h3>\n<p>叫车服务</p>\n";
    if (!r.field("name").empty()) body += "<p>乘客：" + htmlEscape(r.field("name")) + "</p>\n";
    if (!r.field("phone").empty()) body += "<p>电话：" + htmlEscape(r.field("phone")) + "</p>\n";
    return Reply::html(htmlDocument("晴屿e的", body));
}

}  // namespace

void installSitePages(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addPagePrefix("/", [s](const Request& r) { return staticPage(*s, r); });
    server.addPageHandler("/Mobile/MobileNotice.aspx", [s](const Request& r) { return noticeList(*s, r); });
    server.addPagePrefix(kNoticeContent, [s](const Request& r) { return noticeContent(*s, r); });
    server.addPageHandler("/ticket/clientLogin", [](const Request& r) { return ticketSignIn(r); });
    server.addPagePrefix("/taxi", [](const Request& r) { return taxiApp(r); });
}

}  // namespace qy::standin
