// The stand-in as a program of its own: started with a calendar, it serves that calendar's day.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

fs::path program() {
    // The program sits beside this test program's folder in the build tree.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "standin" / "qingyu-standin";
}

// Starts the program with `args`; its first line of output, or "" when it ended first.
struct Running {
    pid_t pid = -1;
    FILE* out = nullptr;
    std::string firstLine;

    explicit Running(std::initializer_list<std::string> args) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            close(pipeFds[0]);
            close(pipeFds[1]);
            std::vector<std::string> all{program().string()};
            all.insert(all.end(), args);
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        out = fdopen(pipeFds[0], "r");
        char line[512];
        if (out && std::fgets(line, sizeof line, out)) firstLine = line;
    }
    // The exit status once it ended on its own, or after SIGTERM.
    int wait() { return end(false); }
    int stop() { return end(true); }
    int end(bool terminate) {
        if (pid <= 0) return -1;
        if (terminate) kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Running() {
        stop();
        if (out) std::fclose(out);
    }
};

TEST(StandinProgramTest, ServesTheDayItsCalendarStartsOn) {
    ASSERT_TRUE(fs::exists(program())) << "build the qingyu-standin target first: " << program();
    Running standin({"--port", "0", "--now", "2030-03-04 08:00"});
    const std::string prefix = "web services:   ";
    ASSERT_EQ(standin.firstLine.rfind(prefix, 0), 0u) << standin.firstLine;
    std::string root = standin.firstLine.substr(prefix.size());
    while (!root.empty() && (root.back() == '\n' || root.back() == '/')) root.pop_back();
    const size_t path = root.find('/', root.find("//") + 2);
    httplib::Client client(root.substr(0, path));
    client.set_read_timeout(5);
    // The coach departures "minutes ahead" of now are on that day, at that day's times.
    auto res = client.Post(root.substr(path) + "/wszf/leftTic", "dstName=%E7%A6%8F%E5%B7%9E&driveDate=20300304",
                           "application/x-www-form-urlencoded; charset=utf-8");
    ASSERT_TRUE(res);
    const Value list = Value::fromJson(res->body)["result"]["array"];
    ASSERT_EQ(list.count(), 3u) << res->body;
    EXPECT_EQ(list[0]["FIELDS2"], Value("0830"));
    EXPECT_EQ(standin.stop(), 0);
}

TEST(StandinProgramTest, ACalendarThatIsNoTimeIsRefused) {
    for (const char* bad : {"2030-02-30 08:00", "tomorrow", ""}) {
        Running standin({"--port", "0", "--now", bad});
        EXPECT_NE(standin.firstLine.find("usage:"), std::string::npos) << bad << ": " << standin.firstLine;
        EXPECT_EQ(standin.wait(), 2) << bad;
    }
}

}  // namespace
