#include "phone/Tour.h"

#include <cstdio>
#include <vector>

#include "phone/Session.h"
#include "platform/core/FileIO.h"

namespace qy::phone {

namespace {

// One screen of the tour: the steps that bring it up from the home screen, and those that go
// back there as it was found (logged out, on the first tile page), since the tour runs in the
// person's own home and is run again. A step may name alternatives ("A || B"): the first
// that can be done is done.
struct Visit {
    std::vector<const char*> to;
    const char* file;
    std::vector<const char*> back;
};

const std::vector<Visit>& visits() {
    static const std::vector<Visit> all = {
        {{"tap denglu.png"}, "03-login", {"back"}},
        // city bus: a line searched by name, with its buses on the strip; the nearby map
        {{"tap 公交查询", "type 请输入线路名称 1路", "tap 查线路", "row 0", "wait 1"}, "04-bus-line", {"back", "back"}},
        {{"tap 公交查询", "tap 周边", "wait 1", "tap -", "wait 1"}, "05-bus-nearby", {"tap 查询", "back"}},
        // driving school: a student's booking tab with the first coach's free hours (the
        // coaches are an alert's buttons from system version 8 on, a wheel with 完成 before)
        {{"tap 晴屿e驾", "tap 学员登录", "type 学员账号 S2024002", "type 密码 Jx#demo2", "tap 登录", "wait 1",
          "tap 预约练车", "tap 按教练查询:", "alert 王建国 || tap 完成", "wait 1"},
         "06-school-booking",
         {"tap 更多", "tap 退出登录"}},
        // coach tickets: logged in, the ticket login, then the orders of my tickets
        {{"tap denglu.png", "type 用户名 linxiao", "type 密码 Qy#demo1", "tap 立即登录", "open TickLoginViewController",
          "type 晴屿e站账号 linxiao", "type 密码 Qy#demo1", "tap 登录", "open TicketMainViewController", "tap 我的票务",
          "wait 1"},
         "07-my-tickets",
         {"back", "back", "tap zhuxiao.png"}},
        // travel services: a rental vehicle's photo album
        {{"open RentMainViewController", "tap 车型", "tap 大巴", "row 0", "wait 1"}, "08-rental-album",
         {"back", "tap 我的", "back"}},
        {{"swipe left 公交查询", "tap 通知公告"}, "09-notices", {"back", "swipe right 通知公告"}},
        {{"swipe left 公交查询", "tap 更多内容"}, "10-more", {"back", "swipe right 更多内容"}},
    };
    return all;
}

}  // namespace

int runTour(Session& session, const std::string& dir) {
    if (!platform::FileIO::createDirectories(dir)) {
        std::fprintf(stderr, "qingyu: cannot make %s\n", dir.c_str());
        return 2;
    }
    int written = 0;
    auto shot = [&](const std::string& name) {
        std::string path = dir + "/" + name + ".png", error;
        if (session.writeShot(path, error)) {
            std::printf("wrote %s\n", path.c_str());
            ++written;
        } else {
            std::fprintf(stderr, "qingyu: %s\n", error.c_str());
        }
    };
    // A step that cannot be done is told; the screen it was meant to reach is left out.
    auto step = [&](const std::string& line) {
        std::string rest = line, why;
        for (;;) {
            const size_t bar = rest.find(" || ");
            auto r = session.execute(rest.substr(0, bar));
            session.settle();
            if (r.ok) return true;
            why += (why.empty() ? "" : "; ") + r.message;
            if (bar == std::string::npos) break;
            rest = rest.substr(bar + 4);
        }
        std::fprintf(stderr, "qingyu: tour: %s: %s\n", line.c_str(), why.c_str());
        return false;
    };
    shot("01-splash");
    session.wait(3.0);  // the splash gives way to the home screen
    session.settle();
    shot("02-home");
    for (const auto& v : visits()) {
        bool reached = true;
        for (const char* line : v.to)
            if (!(reached = step(line))) break;
        if (reached) shot(v.file);
        for (const char* line : v.back) step(line);
    }
    return written == 2 + int(visits().size()) ? 0 : 1;
}

}  // namespace qy::phone
