// Runs the program a person uses, as they would: with a script, flags and screenshots,
#include <algorithm>
#include <chrono>
// against its embedded stand-in services.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/draw/Image.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string quoteForShell(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class QingyuProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qingyu-phone-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The program sits beside this test program's folder in the build tree.
        program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "phone" / "qingyu";
        ASSERT_TRUE(fs::exists(program)) << "build the qingyu target first: " << program;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs qingyu with the arguments (a fresh home unless one is given), feeding `input`.
    Outcome run(std::vector<std::string> args, const std::string& input = {}, bool ownHome = true) {
        fs::path in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
        std::ofstream(in) << input;
        std::string cmd = "timeout 60 " + quoteForShell(program.string());
        if (ownHome) cmd += " --home " + quoteForShell((dir / "home").string());
        for (const auto& a : args) cmd += " " + quoteForShell(a);
        cmd += " <" + quoteForShell(in.string()) + " >" + quoteForShell(out.string()) + " 2>" + quoteForShell(err.string());
        int status = std::system(cmd.c_str());
        Outcome r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }
    Outcome script(const std::string& text, std::vector<std::string> extra = {}) {
        fs::path file = dir / "visit.txt";
        std::ofstream(file) << text;
        extra.insert(extra.begin(), {"--script", file.string()});
        return run(extra);
    }

    fs::path dir, program;
};

}  // namespace

TEST_F(QingyuProgramTest, AScriptRunsOnTheVirtualClockAndShowsEachScreen) {
    std::string shot = (dir / "splash.png").string();
    auto started = std::chrono::steady_clock::now();
    Outcome r = script("# the first screens\n"
                   "screen\n"
                   "shot " + shot + "\n"
                   "wait 3\n"
                   "screen\n"
                   "quit\n"
                   "tap never reached\n");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_LT(seconds, 20) << "three seconds of the app's time pass at once";
    // The splash page's name of the app, then a navigation bar once the splash has gone.
    size_t splash = r.out.find("晴屿畅途");
    ASSERT_NE(splash, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nav:", splash), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> wait 3"), std::string::npos);
    EXPECT_EQ(r.out.find("never reached"), std::string::npos) << "quit ends the script";

    auto img = platform::Image::fromFile(shot);
    ASSERT_TRUE(img) << r.err;
    EXPECT_EQ(img->pixelWidth(), 640);
    EXPECT_EQ(img->pixelHeight(), 1136);
}

TEST_F(QingyuProgramTest, ACommandThatCannotBeDoneStopsTheScriptWithTheScreen) {
    struct Case {
        const char* command;
        const char* says;
    } cases[] = {
        {"tap 没有这个按钮", "no such text on screen: 没有这个按钮"},
        {"tap #4242", "no view with tag 4242"},
        {"row 0 99", "no row 99 in section 0"},
        {"row x", "row needs"},
        {"type 没有这个输入框 abc", "no field to type into"},
        {"alert 确定", "no alert button: 确定"},
        {"wait soon", "wait needs a number"},
        {"fly away", "unknown command: fly"},
    };
    for (const auto& c : cases) {
        Outcome r = script(std::string("screen\n") + c.command + "\nscreen\n");
        EXPECT_EQ(r.exitCode, 1) << c.command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("line 2"), std::string::npos) << c.command << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.command << ": " << r.err;
        // the screen as it stood is printed for the person reading the failure
        size_t last = r.out.rfind("---- screen ----");
        ASSERT_NE(last, std::string::npos) << c.command;
        EXPECT_NE(r.out.find("晴屿畅途", last), std::string::npos) << c.command << ": " << r.out;
    }
}

TEST_F(QingyuProgramTest, CommandsFromStandardInputAndTheDevice) {
    std::string shot = (dir / "small.png").string();
    Outcome r = run({"--device", "320x480@2,7.1", "--script", "-"}, "screen\nshot " + shot + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("晴屿畅途"), std::string::npos) << r.out;
    auto img = platform::Image::fromFile(shot);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 640);
    EXPECT_EQ(img->pixelHeight(), 960);
    // The home it was given is the app's home.
    EXPECT_TRUE(fs::exists(dir / "home")) << r.err;
}

TEST_F(QingyuProgramTest, BadArgumentsAreRefusedWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frobnicate"}, "unknown argument: --frobnicate"},
        {{"--device", "big"}, "not a device: big"},
        {{"--script"}, "--script needs a value"},
        {{"--service-root", "ftp://example.invalid"}, "not an http address"},
        {{"--script", "/nonexistent/visit.txt"}, "cannot read /nonexistent/visit.txt"},
        {{"--script", "-", "--shot", "x"}, "do not go together"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("tap TEXT"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--service-root"), std::string::npos);
}

TEST_F(QingyuProgramTest, TheTourWritesAScreenshotOfEachScreen) {
    fs::path shots = dir / "shots";
    Outcome r = run({"--shot", shots.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* name : {"01-splash.png", "02-home.png"}) {
        auto img = platform::Image::fromFile((shots / name).string());
        ASSERT_TRUE(img) << name << "\n" << r.out << r.err;
        EXPECT_EQ(img->pixelWidth(), 640) << name;
        EXPECT_EQ(img->pixelHeight(), 1136) << name;
        EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
    }
    // The splash and the home screen look different.
    auto a = platform::Image::fromFile((shots / "01-splash.png").string());
    auto b = platform::Image::fromFile((shots / "02-home.png").string());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pixels(), b->pixels());
}

TEST_F(QingyuProgramTest, InteractiveSessionsReadCommandsUntilQuitOrEndOfInput) {
    // Real clock, commands from a pipe: the screen after every step, then quit.
    Outcome r = run({}, "screen\nhelp\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("qingyu> "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("commands: screen"), std::string::npos);
    EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 4);
    // A failing command does not end an interactive session; the end of input does.
    Outcome r2 = run({}, "tap 没有这个按钮\nscreen\n");
    EXPECT_EQ(r2.exitCode, 0) << r2.err;
    EXPECT_NE(r2.out.find("no such text on screen"), std::string::npos) << r2.out;
}
