// Runs the program a person uses, as they would: with a script, flags and screenshots,
// against its embedded stand-in services.
#include <algorithm>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <sstream>

#include "platform/draw/Image.h"
#include "tests/harness/ScratchFolder.h"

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
        dir = qy::testing::makeScratchFolder("qingyu-phone");
        ASSERT_FALSE(dir.empty());
        // The program sits beside this test program's folder in the build tree.
        program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "phone" / "qingyu";
        ASSERT_TRUE(fs::exists(program)) << "build the qingyu target first: " << program;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs qingyu with the arguments (a fresh home unless one is given), feeding `input`. Runs
    // in folders of their own (`at`, under the test's folder) may go at the same time.
    Outcome run(std::vector<std::string> args, const std::string& input = {}, bool ownHome = true,
                const std::string& at = {}) {
        const fs::path base = at.empty() ? dir : dir / at;
        fs::create_directories(base);
        fs::path in = base / "stdin.txt", out = base / "stdout.txt", err = base / "stderr.txt";
        std::ofstream(in) << input;
        std::string cmd = "timeout 60 " + quoteForShell(program.string());
        if (ownHome) cmd += " --home " + quoteForShell((base / "home").string());
        for (const auto& a : args) cmd += " " + quoteForShell(a);
        cmd += " <" + quoteForShell(in.string()) + " >" + quoteForShell(out.string()) + " 2>" + quoteForShell(err.string());
        int status = std::system(cmd.c_str());
        Outcome r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }
    Outcome script(const std::string& text, std::vector<std::string> extra = {}, const std::string& at = {}) {
        fs::create_directories(dir / at);
        fs::path file = dir / at / "visit.txt";
        std::ofstream(file) << text;
        extra.insert(extra.begin(), {"--script", file.string()});
        return run(extra, {}, true, at);
    }
    // Runs that need not wait for each other, all at once: each is given a folder of its own.
    std::vector<Outcome> atOnce(const std::vector<std::function<Outcome(const std::string& at)>>& each) {
        std::vector<std::future<Outcome>> runs;
        for (size_t i = 0; i < each.size(); ++i)
            runs.push_back(std::async(std::launch::async, [&each, i] { return each[i]("run" + std::to_string(i)); }));
        std::vector<Outcome> out;
        for (auto& r : runs) out.push_back(r.get());
        return out;
    }
    // Several scripts (text, extra arguments), each a program in a folder of its own, all at once.
    using Script = std::pair<std::string, std::vector<std::string>>;
    std::vector<Outcome> scripts(const std::vector<Script>& texts) {
        std::vector<std::function<Outcome(const std::string&)>> each;
        for (const Script& t : texts)
            each.push_back([this, &t](const std::string& at) { return script(t.first, t.second, at); });
        return atOnce(each);
    }

    fs::path dir, program;
    // The source tree the build was configured from (the build may live anywhere).
    const fs::path source = QY_SOURCE_DIR;
};

}  // namespace

TEST_F(QingyuProgramTest, AScriptRunsOnTheVirtualClockAndShowsEachScreen) {
    std::string shot = (dir / "splash.png").string();
    // An hour of the app's time: on the real clock the run would be ended by its time-out
    // long before, so only a virtual clock gets through it.
    Outcome r = script("# the first screens\n"
                   "screen\n"
                   "shot " + shot + "\n"
                   "wait 3\n"
                   "screen\n"
                   "wait 3600\n"
                   "quit\n"
                   "tap never reached\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The splash page's name of the app, then a navigation bar once the splash has gone:
    // three seconds of the app's time took it away, before the hour went by.
    size_t splash = r.out.find("晴屿畅途");
    ASSERT_NE(splash, std::string::npos) << r.out;
    size_t afterSplash = r.out.find("> wait 3\n");
    size_t afterHour = r.out.find("> wait 3600\n");
    ASSERT_NE(afterSplash, std::string::npos) << r.out;
    ASSERT_NE(afterHour, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, afterSplash).find("nav:"), std::string::npos) << "the splash comes first\n" << r.out;
    EXPECT_NE(r.out.substr(afterSplash, afterHour - afterSplash).find("nav:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("time: 2026-12-17 09:00", afterHour), std::string::npos) << r.out;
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
        {"shot /no-such-qingyu-folder/home.png", "cannot write /no-such-qingyu-folder/home.png: the folder /no-such-qingyu-folder does not exist"},
    };
    std::vector<Script> texts;
    for (const auto& c : cases) texts.push_back({std::string("screen\n") + c.command + "\nscreen\n", {}});
    const auto outcomes = scripts(texts);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const Outcome& r = outcomes[i];
        EXPECT_EQ(r.exitCode, 1) << c.command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find("line 2"), std::string::npos) << c.command << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.command << ": " << r.err;
        // the screen as it stood is printed for the person reading the failure
        size_t last = r.out.rfind("---- screen ----");
        ASSERT_NE(last, std::string::npos) << c.command;
        EXPECT_NE(r.out.find("晴屿畅途", last), std::string::npos) << c.command << ": " << r.out;
    }
}

// The screen after a step is what a person sees once the page has answered: the busy
// indicator's fade-out has ended, a toast the answer brought still stands.
TEST_F(QingyuProgramTest, TheScreenAfterAStepShowsTheAnswerWithoutTheFadingIndicator) {
    struct Case {
        const char* steps;
        const char* shows;
    } cases[] = {
        {"type 请输入线路名称 1路\ntap 查线路\n", "火车站  →  晴屿大学"},
        {"type 请输入线路名称 999路\ntap 查线路\n", "该线路不存在"},
        // requests that start partway through the step, once a position is found
        {"tap 站站查询\ntap 附近站点\n", "--- sheet ---\n  请选择\n"},
        {"tap 周边\ntap 定位\n", "<镇海路>"},
    };
    std::vector<Script> texts;
    for (const auto& c : cases) texts.push_back({std::string("wait 3\ntap 公交查询\n") + c.steps, {}});
    const auto outcomes = scripts(texts);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Outcome& r = outcomes[i];
        ASSERT_EQ(r.exitCode, 0) << cases[i].steps << "\n" << r.err;
        const size_t last = r.out.rfind("---- screen ----");
        ASSERT_NE(last, std::string::npos);
        const std::string shown = r.out.substr(last);
        EXPECT_NE(shown.find(cases[i].shows), std::string::npos) << shown;
        EXPECT_EQ(shown.find("(busy)"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("通讯中"), std::string::npos) << shown;
    }
    // the nearby tab hides the bar's back button: the screen lists none, as the picture shows none
    const std::string& nearby = outcomes[3].out;
    EXPECT_NE(nearby.find("nav: | 周边 |\n", nearby.rfind("---- screen ----")), std::string::npos) << nearby;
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
    std::vector<std::function<Outcome(const std::string&)>> each;
    for (const auto& c : cases) each.push_back([this, &c](const std::string& at) { return run(c.args, {}, true, at); });
    each.push_back([this](const std::string& at) { return run({"--help"}, {}, true, at); });
    const auto outcomes = atOnce(each);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const Outcome& r = outcomes[i];
        EXPECT_EQ(r.exitCode, 2) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    const Outcome& help = outcomes.back();
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("tap TEXT"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--service-root"), std::string::npos);
}

// The tour shows a screen of every section, and leaves the home as it found it (logged out,
// on the first tile page): it runs in the person's own home, and again.
TEST_F(QingyuProgramTest, TheTourWritesAScreenshotOfEachScreen) {
    const char* const names[] = {"01-splash", "02-home", "03-login", "04-bus-line", "05-bus-nearby",
                                 "06-school-booking", "07-my-tickets", "08-rental-album", "09-notices", "10-more"};
    fs::path shots = dir / "shots";
    Outcome r = run({"--shot", shots.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("tour:"), std::string::npos) << r.err;
    std::vector<std::vector<uint32_t>> seen;
    for (const char* name : names) {
        const std::string file = std::string(name) + ".png";
        auto img = platform::Image::fromFile((shots / file).string());
        ASSERT_TRUE(img) << file << "\n" << r.out << r.err;
        EXPECT_EQ(img->pixelWidth(), 640) << file;
        EXPECT_EQ(img->pixelHeight(), 1136) << file;
        EXPECT_NE(r.out.find(file), std::string::npos) << r.out;
        // each screen is another than those before it
        for (const auto& before : seen) EXPECT_NE(img->pixels(), before) << file;
        seen.push_back(img->pixels());
    }

    // the same home afterwards: logged out of the app and of the school
    Outcome after = script("wait 3\nscreen\ntap 晴屿e驾\n");
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_NE(after.out.find("nav: [main.png] | 晴屿畅途 | [denglu.png]"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("学员登录", after.out.find("> tap 晴屿e驾")), std::string::npos) << after.out;
}

TEST_F(QingyuProgramTest, InteractiveSessionsReadCommandsUntilQuitOrEndOfInput) {
    // Real clock, commands from a pipe: the screen after every step, then quit.
    // the two sessions at once: each waits a person's step on the real clock
    auto first = std::async(std::launch::async, [this] { return run({}, "screen\nhelp\nquit\n", true, "first"); });
    auto second = std::async(std::launch::async, [this] { return run({}, "tap 没有这个按钮\nscreen\n", true, "second"); });
    Outcome r = first.get();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("qingyu> "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("commands: screen"), std::string::npos) << r.out;
    EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
    // A failing command does not end an interactive session; the end of input does.
    Outcome r2 = second.get();
    EXPECT_EQ(r2.exitCode, 0) << r2.out << r2.err;
    EXPECT_NE(r2.out.find("no such text on screen"), std::string::npos) << r2.out;
}

TEST_F(QingyuProgramTest, PagesNoPageOpensOpenByClassName) {
    const auto outcomes = scripts({{"wait 3\npages\nopen ShowMoreViewController\nback\nopen NoSuchPage\n", {}},
                                   {"open ShowMoreViewController\n", {}}});
    const Outcome& r = outcomes[0];
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // the list holds the app's pages, not the platform's own classes
    EXPECT_NE(r.out.find("\nShowMoreViewController\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nMainViewController\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("UINavigationController"), std::string::npos) << r.out;
    // the page is pushed on the stack in front: its title in the bar, and back returns home
    size_t opened = r.out.find("> open ShowMoreViewController");
    size_t backed = r.out.find("> back");
    ASSERT_NE(opened, std::string::npos) << r.out << r.err;
    ASSERT_NE(backed, std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.substr(opened, backed - opened).find("更多"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("no page class NoSuchPage"), std::string::npos) << r.err;

    // Before the home screen there is no stack to push on.
    const Outcome& early = outcomes[1];
    EXPECT_EQ(early.exitCode, 1);
    EXPECT_NE(early.err.find("no navigation stack"), std::string::npos) << early.err;
}

TEST_F(QingyuProgramTest, TheCalendarStartsAtAKnownTimeAndMovesWithWait) {
    const char* const bads[] = {"tomorrow", "2027-02-30 08:00", "2027-13-01", "2027-01-01 24:00", "2027-01-01 08:00x"};
    std::vector<Script> texts = {{"wait 1200\n", {}}, {"wait 3600\nwait 60\n", {"--now", "2027-02-28 23:00"}}};
    for (const char* bad : bads) texts.push_back({"screen\n", {"--now", bad}});
    const auto outcomes = scripts(texts);

    const Outcome& fixed = outcomes[0];
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_NE(fixed.out.find("time: 2026-12-17 08:20"), std::string::npos) << fixed.out;

    const Outcome& given = outcomes[1];
    EXPECT_EQ(given.exitCode, 0) << given.err;
    EXPECT_NE(given.out.find("time: 2027-03-01 00:00"), std::string::npos) << given.out;
    EXPECT_NE(given.out.find("time: 2027-03-01 00:01"), std::string::npos) << given.out;

    for (size_t i = 0; i < std::size(bads); ++i) {
        const char* bad = bads[i];
        const Outcome& r = outcomes[2 + i];
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("not a time"), std::string::npos) << bad << ": " << r.err;
    }
}

// The scripts under tests/scripts are visits a person makes; each runs to its end, on the
// tall screen and on the short one.
TEST_F(QingyuProgramTest, TheVisitScriptReachesEverythingAPersonDoes) {
    fs::path file = source / "tests" / "scripts" / "reach-everything.txt";
    ASSERT_TRUE(fs::exists(file)) << file;
    for (const char* device : {"320x568@2,7.1", "320x480@2,7.1", "320x480@2,6.1"}) {
        SCOPED_TRACE(device);
        Outcome r = run({"--script", file.string(), "--device", device}, {}, true, device);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        auto after = [&](const std::string& command, const std::string& shows) {
            size_t at = r.out.find("> " + command + "\n");
            if (at == std::string::npos) return std::string::npos;
            size_t next = r.out.find("\n> ", at + 1);
            size_t found = r.out.find(shows, at);
            return found < next ? found : std::string::npos;
        };
        // the text message's code is shown and typed
        size_t sms = r.out.find("sms: 13900000123 code ");
        ASSERT_NE(sms, std::string::npos) << r.out;
        std::string code = r.out.substr(sms + 22, 6);
        EXPECT_NE(after("type 验证码 $code", "{" + code + "}"), std::string::npos) << r.out;
        EXPECT_NE(after("tap 立即注册", "注册成功"), std::string::npos) << r.out;
        // typing replaces: the right password over the wrong one, then the switch flipped
        // (the typed password is echoed as the field shows it)
        EXPECT_NE(after("type 密码 ●●●●●●●", "{●●●●●●●}"), std::string::npos) << r.out;
        EXPECT_NE(after("tap 记住密码", "记住密码  on"), std::string::npos) << r.out;
        EXPECT_NE(after("tap 立即登录", "登陆成功"), std::string::npos) << r.out;
        // a notice link leads to the notice's text
        EXPECT_NE(after("tap 通知公告", "link: 18路临时改道通知 \u2192 "), std::string::npos) << r.out;
        EXPECT_NE(after("link 18路临时改道通知", "\"18路临时改道通知\"\n  18路临时改道通知\n"), std::string::npos) << r.out;
        EXPECT_NE(after("open ShowMoreViewController", "更多信息"), std::string::npos) << r.out;
        EXPECT_NE(after("tap 0000-1234567", "dialled: 0000-1234567\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Qy#new1\n", r.out.find("> tap 立即登录")), std::string::npos) << "no password on screen";
    }
}

// A drag on the words of a web page: the search tab's notices strip scrolls under the finger.
TEST_F(QingyuProgramTest, ASwipeNamesTheWordsOfAWebPage) {
    Outcome r = script("wait 3\ntap 公交查询\nswipe up 春节期间公交线路运营时间调整\nswipe down 晴屿畅途新版本上线\n",
                       {"--device", "320x480@2,7.1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("no such text"), std::string::npos) << r.err;
}

// The benchmark's tour (bench/tour.txt) as bench/tour runs it: the splash once, then the loop
// twice, so a loop that leaves the app or the demo data other than it found them fails here;
// and the figures it reads from --stats are there.
TEST_F(QingyuProgramTest, TheBenchmarkTourRunsItsLoopTwiceWithoutAnError) {
    std::ifstream in(source / "bench" / "tour.txt");
    ASSERT_TRUE(in) << source / "bench" / "tour.txt";
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t") != std::string::npos && line[0] != '#') steps.push_back(line);
    ASSERT_GT(steps.size(), 1u);
    std::string text = steps[0] + "\n";
    for (int loop = 0; loop < 2; ++loop)
        for (size_t i = 1; i < steps.size(); ++i) text += steps[i] + "\n";
    Outcome r = script(text, {"--stats"});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    EXPECT_EQ(r.err.find("qingyu:"), std::string::npos) << r.err;
    for (const char* figure : {"stats: main-loop tasks [0-9]+, p50 [0-9.]+ ms, p99 [0-9.]+ ms, max [0-9.]+ ms\n",
                               "stats: start-up CPU from main to the home screen ready [0-9.]+ ms on the main thread, "
                               "[0-9.]+ ms in all threads\n",
                               "private dirty memory [0-9.]+ MB \\([1-9][0-9]* kB\\)",
                               "stats: heap in use [0-9]+ kB\n"})
        EXPECT_TRUE(std::regex_search(r.err, std::regex(figure))) << figure << "\n" << r.err;
    // each loop books a lesson and cancels it, and ends logged out on the home screen
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("> tap 确认预约\n"), 2u);
    EXPECT_GE(count("取消预约成功！"), 2u) << r.out;
    size_t last = r.out.rfind("---- screen ----");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(r.out.find("nav: [main.png] | 晴屿畅途 | [denglu.png]", last), std::string::npos) << r.out.substr(last);
}

// bench/tour finishes or says what stopped it. Stand-in tools first on the path play the parts:
// a reader of the steps that is done before their writer (a `head` that closes its input at
// once) must not stop it; a stage killed by a signal or failing, or the program stopping, is
// told with what stopped it.
TEST_F(QingyuProgramTest, TheBenchmarkTourFinishesOrSaysWhatStoppedIt) {
    struct Case {
        const char* what;
        const char* tool;  // a command played by the body below ("" for none)
        const char* body;
        const char* qingyu;  // the program's body
        int exitCode;
        const char* told;  // on standard error ("" for nothing)
    };
    const std::vector<Case> cases = {
        {"a reader done before the writer", "head",
         "if [ $# -lt 3 ]; then exec 0<&-; sleep 0.3; exit 0; fi\nexec /usr/bin/head \"$@\"", "exit 0", 0, ""},
        {"a stage killed by a broken pipe", "grep", "kill -PIPE $$", "exit 0", 141,
         "(in steps): stage 1 of 2 was killed by signal PIPE (status 141): steps() { grep -v '^#' "},
        {"a stage that fails", "grep", "exit 2", "exit 0", 2, "stage 1 of 2 exited with status 2: steps() {"},
        {"the program stopping", "", "", "echo 'qingyu: line 3: tap 没有: no such text' >&2; exit 1", 1,
         "qingyu: line 3: tap 没有: no such text\ntour: the tour of 1 loops stopped\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = dir / "tour", bin = at / "bin", build = at / "build";
        fs::remove_all(at);
        fs::create_directories(bin);
        fs::create_directories(build / "phone");
        auto tool = [](const fs::path& file, const std::string& body) {
            std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
            fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
        };
        if (*c.tool) tool(bin / c.tool, c.body);
        tool(build / "phone" / "qingyu", c.qingyu);
        const std::string cmd = "PATH=" + quoteForShell(bin.string()) + ":\"$PATH\" timeout 60 bash " +
                                quoteForShell((source / "bench" / "tour").string()) + " --runs 1 " +
                                quoteForShell(build.string()) + " >" + quoteForShell((at / "out").string()) + " 2>" +
                                quoteForShell((at / "err").string());
        const int status = std::system(cmd.c_str());
        const std::string out = readAll(at / "out"), err = readAll(at / "err");
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << err;
        if (*c.told) {
            EXPECT_EQ(out, "tour: one loop, 1 runs\n");
            EXPECT_NE(err.find(c.told), std::string::npos) << err;
            if (*c.tool) {
                EXPECT_TRUE(err.starts_with("tour: stopped at bench/tour line ")) << err;
            }
        } else {
            EXPECT_NE(out.find("tour: median main-loop tasks"), std::string::npos) << out;
            EXPECT_EQ(err, "");
        }
    }
}

// Things that say the same are told apart by their place: the N-th from the top.
TEST_F(QingyuProgramTest, TapTheNthOfSeveralThatSayTheSame) {
    struct Case {
        const char* command;
        int rating;  // which rating row shows its segment chosen
    } cases[] = {{"tap 一般 @1", 1}, {"tap 一般 @2", 2}, {"tap 一般 @3", 3}};
    std::vector<Script> texts;
    for (const auto& c : cases) texts.push_back({std::string("wait 3\nopen BusPjViewController\n") + c.command + "\n", {}});
    texts.push_back({"wait 3\nopen BusPjViewController\ntap 一般 @4\n", {}});
    texts.push_back({"wait 3\ntap 公交查询 @x\n", {}});
    const auto outcomes = scripts(texts);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        const Outcome& r = outcomes[k];
        ASSERT_EQ(r.exitCode, 0) << c.command << "\n" << r.err;
        std::string shown = r.out.substr(r.out.rfind("---- screen ----"));
        // the four rating rows, top to bottom (the first sits on the navigation bar's line)
        std::vector<std::string> rows;
        std::istringstream lines(shown);
        for (std::string line; std::getline(lines, line);)
            if (line.find("满意 | ") != std::string::npos) rows.push_back(line);
        ASSERT_EQ(rows.size(), 4u) << shown;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rows[size_t(i)].find("[一般]") != std::string::npos, i == c.rating) << c.command << "\n" << shown;
    }
    // one past the last is refused with the screen, as any command that cannot be done
    const Outcome& past = outcomes[std::size(cases)];
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_NE(past.err.find("no #4 (from 0) \"一般\" on screen"), std::string::npos) << past.err;
    // a text that merely ends in "@" and a number is still a plain text
    const Outcome& plain = outcomes[std::size(cases) + 1];
    EXPECT_NE(plain.err.find("no such text on screen: 公交查询 @x"), std::string::npos) << plain.err;
}

namespace {
// README's table of commands: each command and what it does, without the table's marks.
std::vector<std::pair<std::string, std::string>> readmeCommands(std::string readme) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = readme.find("| command | what a person does |");
    if (at == std::string::npos) return out;
    std::istringstream lines(readme.substr(at));
    std::string line;
    std::getline(lines, line);  // the header
    std::getline(lines, line);  // its rule
    while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
        line = std::regex_replace(line, std::regex(R"(\\\|)"), "\x01");  // a bar inside a cell
        std::erase(line, '`');
        std::smatch m;
        if (!std::regex_match(line, m, std::regex(R"(\| (.*) \| (.*) \|)"))) continue;
        auto cell = [](std::string s) { return std::regex_replace(s, std::regex("\x01"), "|"); };
        out.emplace_back(cell(m[1]), cell(m[2]));
    }
    return out;
}

// The commands a help text lists: "  COMMAND  what it does", wrapped under its column.
std::vector<std::pair<std::string, std::string>> helpCommands(const std::string& help) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = help.find("commands:\n");
    if (at == std::string::npos) return out;
    std::istringstream lines(help.substr(at + 10));
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, std::regex(R"(  (\S.*?)(?:  +(.*))?)"))) {
            out.emplace_back(m[1], m[2]);
        } else if (!out.empty() && std::regex_match(line, m, std::regex(R"( {3,}(\S.*))"))) {
            out.back().second += (out.back().second.empty() ? "" : " ") + std::string(m[1]);
        } else {
            break;
        }
    }
    return out;
}
}  // namespace

// --help, the prompt's help and README's table say the same, command for command.
TEST_F(QingyuProgramTest, HelpSaysWhatTheReadmeTableSays) {
    // the help command from a script (on the virtual clock, the text a prompt shows); and a
    // verb the help names without its argument
    const auto outcomes = atOnce({[this](const std::string& at) { return run({"--help"}, {}, true, at); },
                                  [this](const std::string& at) { return script("help\n", {}, at); },
                                  [this](const std::string& at) { return script("link\n", {}, at); }});
    const Outcome &help = outcomes[0], &prompt = outcomes[1], &unknown = outcomes[2];
    const std::string readmeText = readAll(source / "README.md");
    const auto readme = readmeCommands(readmeText);
    ASSERT_GE(readme.size(), 18u) << "README.md's table of commands";
    EXPECT_EQ(helpCommands(help.out), readme) << help.out;
    EXPECT_EQ(helpCommands(prompt.out), readme) << prompt.out;
    // each the program takes: the keyboard's return key among them
    for (const char* verb : {"screen", "tap TEXT", "row [SECTION] N", "suggest N", "type FIELD TEXT", "return", "alert BUTTON",
                             "swipe left|right|up|down [TEXT]", "back", "open CLASS", "shot FILE.png", "quit"})
        EXPECT_TRUE(std::any_of(readme.begin(), readme.end(), [&](const auto& c) { return c.first == verb; })) << verb;
    // each verb the help names is one the program takes
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err.find("unknown command"), std::string::npos) << unknown.err;
}

// On the short screen a finger reaches only what it sees: the keyboard and its bar stand in
// front of the page, the bar's buttons and the return key are how a person gets past them.
TEST_F(QingyuProgramTest, OnTheShortScreenTheKeyboardStandsInFrontOfThePage) {
    const std::vector<std::string> small = {"--device", "320x480@2,7.1"};
    const std::string forget = "wait 3\ntap denglu.png\ntap 忘记密码？\ntype 手机号 13900000001\ntype 用户名 linxiao\n";
    const auto outcomes = scripts({
        // 0: the registration's 立即注册 lies under the keyboard
        {"wait 3\ntap denglu.png\ntap 注册新用户\ntype 用户名 xiaoqing\ntap 立即注册\n", small},
        // 1: the return key puts the keyboard away, and 确定 is reached
        {forget + "return\ntap 确定\n", small},
        // 2: the registration's fields, one after another by the return key, to its check
        {"wait 3\ntap denglu.png\ntap 注册新用户\ntype 用户名 xiaoqing\nreturn\ntype 昵称 小晴\nreturn\n"
         "type 手机号 13900000123\nreturn\ntype 验证码 123456\nreturn\ntype 密码 Qy#new1\nreturn\n"
         "type 确认密码 Qy#new2\nreturn\n",
         small},
        // 3: the keyboard's bar: 下一项 to the next field, 完成 puts the keyboard away
        {"wait 3\ntap 公交查询\ntap 站站查询\ntype 请输入起始站点 火车站\ntap 下一项\ntype 请输入目的站点 晴屿大学\n"
         "tap 完成\ntap 查询换乘方案\n",
         small},
        // 4: no field is being edited: no return key
        {"wait 3\nreturn\n", small},
    });
    EXPECT_EQ(outcomes[0].exitCode, 1) << outcomes[0].out;
    EXPECT_NE(outcomes[0].err.find("line 5: tap 立即注册: 立即注册 lies under the keyboard"), std::string::npos) << outcomes[0].err;
    EXPECT_NE(outcomes[0].out.rfind("(keyboard)"), std::string::npos) << "the screen it stopped on shows the keyboard";

    ASSERT_EQ(outcomes[1].exitCode, 0) << outcomes[1].err;
    EXPECT_NE(outcomes[1].out.find("新密码已发送至您的手机"), std::string::npos) << outcomes[1].out;

    ASSERT_EQ(outcomes[2].exitCode, 0) << outcomes[2].err;
    const size_t lastReturn = outcomes[2].out.rfind("> return\n");
    ASSERT_NE(lastReturn, std::string::npos);
    EXPECT_NE(outcomes[2].out.find("密码不匹配", lastReturn), std::string::npos) << outcomes[2].out.substr(lastReturn);
    EXPECT_EQ(outcomes[2].out.find("密码不匹配"), outcomes[2].out.find("密码不匹配", lastReturn)) << "only the last return checks";

    ASSERT_EQ(outcomes[3].exitCode, 0) << outcomes[3].err;
    const std::string& bar = outcomes[3].out;
    const size_t typed = bar.find("> type 请输入起始站点 火车站\n");
    ASSERT_NE(typed, std::string::npos);
    EXPECT_NE(bar.find("[上一项] (disabled)  [下一项]  [完成]\n(keyboard)\n", typed), std::string::npos) << bar.substr(typed);
    const size_t done = bar.find("> tap 完成\n");
    ASSERT_NE(done, std::string::npos);
    EXPECT_EQ(bar.find("(keyboard)", done), std::string::npos) << bar.substr(done);
    EXPECT_NE(bar.find("火车站->晴屿大学", done), std::string::npos) << "the transfer plans\n" << bar.substr(done);

    EXPECT_EQ(outcomes[4].exitCode, 1);
    EXPECT_NE(outcomes[4].err.find("no field is being edited"), std::string::npos) << outcomes[4].err;
}

// On the short screen the text screen lists what the screen shows: the login's 立即登录, of which
// a sliver shows above the keyboard, is marked and not tapped.
TEST_F(QingyuProgramTest, OnTheShortScreenASliverOfAButtonAboveTheKeyboardIsMarkedAndNotTapped) {
    const auto r = script("wait 3\ntap denglu.png\ntype 用户名 linxiao\ntype 密码 Qy#demo1\ntap 立即登录\n",
                          {"--device", "320x480@2,7.1"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("tap 立即登录: 立即登录 is partly hidden under the keyboard: too little of it shows to aim at"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[立即登录] (partly hidden)\n(keyboard)"), std::string::npos) << r.out;
    const size_t typed = r.out.find("> type 密码");
    ASSERT_NE(typed, std::string::npos);
    EXPECT_EQ(r.out.find("[立即登录]\n", typed), std::string::npos) << r.out.substr(typed);
}

TEST_F(QingyuProgramTest, ASchoolLoginIsRememberedAcrossRunsOfOneHome) {
    const std::string enter = "wait 4\ntap 晴屿e驾\nwait 2\ntap 学员登录\nwait 3\n";
    Outcome first = script(enter + "type 学员账号 S2024001\ntype 密码 Jx#demo1\ntap 登录\nwait 3\nscreen\n");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    // The section's tab bar is on screen.
    auto inSection = [](const std::string& out) {
        size_t tabs = out.rfind("tabs:");
        return tabs != std::string::npos && out.find("更多", tabs) != std::string::npos;
    };
    ASSERT_TRUE(inSection(first.out)) << first.out;
    const std::string port = readAll(dir / "home" / "standin.port");
    EXPECT_FALSE(port.empty());

    // A new run: the stored school's address still answers, and the login happens by itself.
    Outcome second = script(enter + "screen\n");
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_TRUE(inSection(second.out)) << second.out;
    EXPECT_EQ(second.out.find("驾校信息不存在"), std::string::npos) << second.out;
    EXPECT_EQ(readAll(dir / "home" / "standin.port"), port);
}

TEST_F(QingyuProgramTest, ATypedPasswordIsEchoedAsDotsAndTheLineStripTapsByName) {
    Outcome r = script("wait 3\n"
                       "tap denglu.png\n"
                       "type 用户名 xiaoqing\n"
                       "type 密码 Qy#new1\n"
                       "back\n"
                       "open SampleLine1Page\n"
                       "tap 南站\n",
                       {"--device", "320x480@2,7.1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Qy#new1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> type 密码 \u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> type 用户名 xiaoqing\n"), std::string::npos) << "other fields echo as typed";
    EXPECT_NE(r.out.find("stations: "), std::string::npos) << r.out;
}

// The peak memory --stats tells is the program's own: started by a process that had grown
// large, it does not tell that one's size.
TEST_F(QingyuProgramTest, StatsTellTheProgramsOwnPeakMemoryNotItsStarters) {
    const fs::path visit = dir / "visit.txt", err = dir / "stderr.txt";
    std::ofstream(visit) << "wait 1\n";
    std::vector<std::string> args = {program.string(), "--home", (dir / "home").string(), "--script", visit.string(),
                                     "--stats"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = err.string();
    constexpr size_t kStarter = size_t(160) << 20;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // a starter that holds 160 MB when it becomes the program (only calls fit for a
        // child of a threaded process until the exec)
        void* held = mmap(nullptr, kStarter, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (held != MAP_FAILED) {
            madvise(held, kStarter, MADV_HUGEPAGE);  // large pages, where there are, fill at once
            memset(held, 1, kStarter);
        }
        const int out = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), none = open("/dev/null", O_RDWR);
        dup2(none, 0);
        dup2(none, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string text = readAll(err);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("stats: peak RSS ([0-9.]+) MB"))) << text;
    EXPECT_LT(std::stod(m[1]), 120.0) << text;
}

// A person taps back while the busy indicator turns: the step that does not wait leaves its
// request unanswered while the next step acts, and that step's settling lets the reply come.
TEST_F(QingyuProgramTest, AStepThatDoesNotWaitLeavesItsReplyOutWhileTheNextStepActs) {
    const auto outcomes = scripts({
        {"wait 3\ntap denglu.png\ntype 用户名 chenmo\ntype 密码 Qy#demo2\nreturn\n"
         "nowait tap 立即登录\nscreen\nback\n",
         {}},
        // only a step that acts may go without waiting
        {"nowait wait 1\n", {}},
        {"nowait\n", {}},
    });
    const Outcome& login = outcomes[0];
    ASSERT_EQ(login.exitCode, 0) << login.err;
    auto screenAfter = [&](const std::string& step) {
        size_t at = login.out.find("> " + step + "\n");
        EXPECT_NE(at, std::string::npos) << step;
        size_t end = login.out.find("----------------", at);
        return at == std::string::npos ? std::string() : login.out.substr(at, end - at);
    };
    // the login is out, still, after the step and after a look again
    for (const char* step : {"nowait tap 立即登录", "screen"}) {
        const std::string shown = screenAfter(step);
        EXPECT_NE(shown.find("通讯中，请稍候..."), std::string::npos) << shown;
        EXPECT_NE(shown.find("[立即登录]"), std::string::npos) << shown;
    }
    // back went to the home screen first; the reply came after and logged the person in there
    const std::string home = screenAfter("back");
    EXPECT_NE(home.find("公交查询"), std::string::npos) << home;
    EXPECT_NE(home.find("zhuxiao.png"), std::string::npos) << home;
    EXPECT_EQ(home.find("通讯中"), std::string::npos) << home;
    for (size_t i = 1; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].exitCode, 1) << outcomes[i].out;
        EXPECT_NE(outcomes[i].err.find("nowait goes before a step that acts"), std::string::npos) << outcomes[i].err;
    }
}
