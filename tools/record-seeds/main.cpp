// Records the stand-in's real replies as fuzz seeds: every action the app sends, posted with
// the demo accounts' fields, its reply written as a page_replies input (action byte, mode
// byte, reply), and the site pages as web_page_text and charset inputs.
//   record-seeds FUZZ_CORPUS_DIR       (scripts/fuzz-seeds runs it)

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/FileIO.h"
#include "platform/net/HttpClient.h"
#include "standin/StandinServer.h"
#include "tests/harness/PageReplies.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The fields the app's forms carry, for the demo student linxiao; each action reads the ones
// it needs and ignores the rest.
const Fields kFields = {
    {"userName", "linxiao"}, {"password", "Qy#demo1"}, {"telNo", "13900000001"}, {"phoneNo", "13900000001"},
    {"strUserName", "linxiao"}, {"strPassword", "Qy#demo1"}, {"strStuId", "S2024001"}, {"stuId", "S2024001"},
    {"runPathId", "1"}, {"runPathName", "1路"}, {"flag", "1"}, {"name", "1路"}, {"stationName", "火车站"},
    {"busStationId", "1"}, {"start", "火车站"}, {"end", "晴屿大学"}, {"lat", "24.48"}, {"lng", "118.09"},
    {"lim", "1000"}, {"strDate", "2026-12-18"}, {"strTeacherId", "1"}, {"strTime", "08:00"}, {"strStage", "科目二"},
    {"userId", "T10001"}, {"orderId", "1"}, {"os_type", "ios"}, {"item", "首页"}, {"itemValue", "1"},
};

bool fetch(const std::string& url, const Fields& form, std::string& text) {
    platform::HttpRequest r(url);
    r.method = form.empty() ? "GET" : "POST";
    for (const auto& [k, v] : form) r.setPostValue(k, v);
    platform::HttpReply reply;
    platform::HttpError error;
    if (!platform::HttpClient::shared().perform(r, reply, error)) return false;
    text = reply.text;
    return true;
}

void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    platform::FileIO::writeFileAtomically(file.string(), std::string_view(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: record-seeds FUZZ_CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    qy::standin::StandinServer server;
    if (!server.start(0)) return 1;
    const auto& actions = qy::testing::PageReplies::actions();
    int written = 0;
    for (size_t i = 0; i < actions.size(); ++i) {
        std::string text;
        const std::string url = server.webServiceRoot() + (actions[i].find('/') == std::string::npos ? "" : "/") + actions[i];
        if (!fetch(url, kFields, text)) continue;
        std::string name = actions[i];
        for (auto& c : name) if (c == '/' || c == '.') c = '_';
        write(out / "page_replies" / (name + ".seed"), std::string{char(i), '\0'} + text);
        write(out / "charset" / (name + ".seed"), std::string(1, '\0') + text);
        ++written;
    }
    for (const char* page : {"/Mobile/Mobile_Index_swiper.aspx", "/Mobile/MobileNotice.aspx", "/Mobile/MoreContent/Aboutus.aspx",
                             "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/101", "/taxi/entry.go"}) {
        std::string html;
        if (!fetch(server.baseUrl() + page, {}, html) || html.empty()) continue;
        std::string name = page;
        for (auto& c : name) if (c == '/' || c == '.') c = '_';
        write(out / "web_page_text" / ("page" + name + ".html"), html);
        ++written;
    }
    server.stop();
    std::printf("record-seeds: %d seeds in %s\n", written, out.c_str());
    return written > 0 ? 0 : 1;
}
