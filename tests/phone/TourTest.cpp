// The benchmark's tour, driven in process so the pages on screen after each step can be told:
// one loop reaches every page the program can open, and ends where it began.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "net/ServiceActions.h"
#include "phone/CommandLine.h"
#include "phone/Session.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ViewController.h"
#include "tests/harness/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> tourSteps() {
    std::ifstream in(fs::path(QY_SOURCE_DIR) / "bench" / "tour.txt");
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) steps.push_back(line);
    return steps;
}

TEST(TourTest, OneLoopVisitsEveryPageAndEndsOnTheHomeScreen) {
    const auto steps = tourSteps();
    ASSERT_FALSE(steps.empty()) << "bench/tour.txt not found";
    const std::string tmpl = qy::testing::makeScratchFolder("qingyu-tour");
    ASSERT_FALSE(tmpl.empty());
    std::set<std::string> visited;
    // every address the pages post to on the way is one the app's table of actions declares
    std::vector<std::string> undeclared;
    auto previous = qy::ServiceActions::setUndeclaredHandler(
        [&](const std::string& address, const std::string& use) { undeclared.push_back(use + " " + address); });
    {
        qy::phone::Session session;
        qy::phone::Options options;
        options.home = tmpl;
        std::string error;
        ASSERT_TRUE(session.start(options, true, error)) << error;
        for (size_t i = 0; i < steps.size(); ++i) {
            auto r = session.execute(steps[i]);
            ASSERT_TRUE(r.ok) << "line " << i + 1 << ": " << steps[i] << ": " << r.message << "\n" << session.screen();
            // the page in front and those holding it (a tab's bar, a navigation stack)
            for (auto page = session.driver().frontPage(); page; page = page->parentViewController())
                visited.insert(page->className());
            // a page made ready with sample data is known by the name it was opened by
            auto c = qy::phone::CommandLine::parse(steps[i]);
            if (c.verb == "open" && c.args.size() == 1) visited.insert(c.args[0]);
        }
        std::vector<std::string> missing;
        for (const auto& name : qy::phone::Session::pageClassNames())
            if (!visited.count(name)) missing.push_back(name);
        std::string list;
        for (const auto& name : missing) list += " " + name;
        EXPECT_TRUE(missing.empty()) << "pages the tour does not reach (add them to bench/tour.txt):" << list;

        // back where the loop began, so the next loop starts the same
        auto nav = session.driver().frontNavigationController();
        ASSERT_TRUE(nav);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        ASSERT_TRUE(session.driver().frontPage());
        EXPECT_EQ(session.driver().frontPage()->className(), "MainViewController");
        EXPECT_NE(session.screen().find("[denglu.png]"), std::string::npos) << "logged out\n" << session.screen();
    }
    qy::ServiceActions::setUndeclaredHandler(std::move(previous));
    std::string sent;
    for (const auto& u : undeclared) sent += "\n  " + u;
    EXPECT_TRUE(undeclared.empty()) << "sent to addresses the table of service actions does not declare:" << sent;
    fs::remove_all(tmpl);
}

}  // namespace
