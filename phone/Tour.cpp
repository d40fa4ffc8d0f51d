#include "phone/Tour.h"

#include <cstdio>

#include "phone/Session.h"
#include "platform/core/FileIO.h"

namespace qy::phone {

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
    shot("01-splash");
    session.wait(3.0);  // the splash gives way to the home screen
    session.settle();
    shot("02-home");

    // Pages the home screen opens, by their tile titles; a page that is not there yet is
    // left out of the tour.
    struct Stop {
        const char* before;  // a step that brings the tile into view, if any
        const char* tile;
        const char* file;
    } stops[] = {{nullptr, "denglu.png", "03-login"},
                 {"swipe left 公交查询", "通知公告", "04-notices"},
                 {nullptr, "更多内容", "05-more"}};
    for (const auto& s : stops) {
        if (s.before) {
            auto moved = session.execute(s.before);
            if (!moved.ok) std::fprintf(stderr, "qingyu: tour: %s\n", moved.message.c_str());
            session.settle();
        }
        auto r = session.execute(std::string("tap ") + s.tile);
        if (!r.ok) {
            std::fprintf(stderr, "qingyu: tour: %s\n", r.message.c_str());
            continue;
        }
        session.settle();
        shot(s.file);
        session.execute("back");
        session.settle();
    }
    return written >= 2 ? 0 : 1;
}

}  // namespace qy::phone
