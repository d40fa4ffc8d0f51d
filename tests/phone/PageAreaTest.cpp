// Every page the tour reaches, and every page `open` lists, on both screen heights with
// system 6 and 7: nothing a person reads or taps (a label, button, field, switch or table
// row) lies, even partly, under the status bar, the navigation bar, the tab bar or beyond
// the screen, unless a scroll view holding it can bring it into view. Alerts, sheets and
// toasts stand above the keyboard and its bar, and so does the field being edited.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "phone/CommandLine.h"
#include "phone/Session.h"
#include "platform/view/Animation.h"
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/Driver.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Screen.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBar.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"
#include "platform/view/ViewController.h"
#include "platform/view/WebView.h"
#include "platform/view/Window.h"
#include "tests/harness/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double kSlack = 0.5;  // rounding of laid-out frames

std::vector<std::string> tourSteps() {
    std::ifstream in(fs::path(QY_SOURCE_DIR) / "bench" / "tour.txt");
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) steps.push_back(line);
    return steps;
}

std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return s.str();
}

// The part of the screen a page's content may use, found from the bars on screen.
struct Area {
    Rect screen;
    double top = 0, bottom = 0;
    Rect rect() const { return Rect(0, top, screen.width(), std::max(0.0, bottom - top)); }
};

bool inside(const Rect& r, const Rect& area) {
    return r.minX() >= area.minX() - kSlack && r.maxX() <= area.maxX() + kSlack && r.minY() >= area.minY() - kSlack &&
           r.maxY() <= area.maxY() + kSlack;
}

// Whether some content offset of the scroll view puts `r` (window coordinates at the current
// offset) wholly inside `area`.
bool scrollsIntoView(const ScrollView& s, const Rect& r, const Rect& area) {
    if (!s.isScrollEnabled()) return false;
    Rect frame = s.convertRectToView(s.bounds(), nullptr);
    Rect seen = frame.intersection(area);
    if (seen.width() <= 0 || seen.height() <= 0) return false;
    Point off = s.contentOffset();
    EdgeInsets in = s.contentInset();
    Size content = s.contentSize();
    auto axis = [&](double rMin, double rMax, double frameMin, double seenMin, double seenMax, double now, double lo,
                    double contentLen, double hiInset, double len) {
        // r at offset o lies at rMin + now - o
        double hi = std::max(lo, contentLen + hiInset - len);
        double need = rMax + now - seenMax;  // o at least
        double allow = rMin + now - seenMin;  // o at most
        (void)frameMin;
        return std::max(lo, need) <= std::min(hi, allow) + kSlack;
    };
    return axis(r.minY(), r.maxY(), frame.minY(), seen.minY(), seen.maxY(), off.y, -in.top, content.height, in.bottom,
                frame.height()) &&
           axis(r.minX(), r.maxX(), frame.minX(), seen.minX(), seen.maxX(), off.x, -in.left, content.width, in.right,
                frame.width());
}

// Whether `r` (window coordinates) is out of sight by design: the folded part of a row that
// clips, or a page of a paged scroll view that the page turns to in code (tabs above it) and not
// the one in view (wholly outside the scroll view's frame; checked when it is turned to).
bool onAnotherPage(const View& v, const Rect& r) {
    for (auto p = v.superview(); p; p = p->superview()) {
        // the folded part of a row that clips to its height
        if (std::dynamic_pointer_cast<TableViewCell>(p) && (p->clipsToBounds() || p->layer().masksToBounds)) {
            Rect cell = p->convertRectToView(p->bounds(), nullptr);
            if (r.intersection(cell).width() <= 0 || r.intersection(cell).height() <= 0) return true;
        }
        auto s = std::dynamic_pointer_cast<ScrollView>(p);
        if (!s || s->isScrollEnabled() || !s->isPagingEnabled()) continue;
        Rect frame = s->convertRectToView(s->bounds(), nullptr);
        if (r.intersection(frame).width() <= 0 || r.intersection(frame).height() <= 0) return true;
    }
    return false;
}

std::shared_ptr<ScrollView> holdingScrollView(const View& v) {
    for (auto p = v.superview(); p; p = p->superview())
        if (auto s = std::dynamic_pointer_cast<ScrollView>(p); s && s->isScrollEnabled()) return s;
    return nullptr;
}

class AreaCheck {
public:
    // `page`: the view of the page in front, which may be lifted while one of its fields edits.
    AreaCheck(Window& window, std::shared_ptr<View> page) : m_window(window), m_page(std::move(page)) {}

    std::vector<std::string> run() {
        Rect screen = Screen::main().bounds();
        std::vector<std::shared_ptr<View>> content;
        std::set<View*> pageViews;
        for (auto vc = m_window.rootViewController(); vc; vc = vc->presentedViewController())
            if (vc->isViewLoaded()) pageViews.insert(vc->view().get());
        std::optional<Rect> keyboard = Keyboard::frame();
        for (auto& sub : m_window.subviews()) {
            if (!sub || sub->isHidden() || sub->alpha() < 0.01) continue;
            if (pageViews.count(sub.get())) {
                m_area = contentArea(*sub, screen);
                m_overlay = false;
                // lifted above the keyboard while a field edits: it comes back down after, as
                // content scrolled for the field
                m_lift = 0;
                if (keyboard && m_page && m_page->isDescendantOf(sub.get()))
                    m_lift = std::max(0.0, m_area.top - m_page->convertRectToView(m_page->bounds(), nullptr).minY());
            } else {
                // alerts, sheets, toasts, the busy indicator: the whole screen above the keyboard
                m_area = Area{screen, 0, keyboard ? keyboard->minY() : screen.height()};
                m_overlay = true;
            }
            m_keyboard = keyboard;
            walk(sub);
        }
        return m_faults;
    }

private:
    // Below the status bar and a navigation bar, above a tab bar.
    Area contentArea(View& page, const Rect& screen) {
        Area a{screen, Application::shared().isStatusBarHidden() ? 0.0 : 20.0, screen.height()};
        std::vector<std::shared_ptr<View>> stack{page.shared_from_this()};
        while (!stack.empty()) {
            auto v = stack.back();
            stack.pop_back();
            if (v->isHidden() || v->alpha() < 0.01) continue;
            bool nav = std::dynamic_pointer_cast<NavigationBar>(v) != nullptr;
            bool tab = std::dynamic_pointer_cast<TabBar>(v) != nullptr;
            if (nav || tab) {
                Rect f = v->convertRectToView(v->bounds(), nullptr);
                if (f.midY() < screen.height() / 2)
                    a.top = std::max(a.top, f.maxY());
                else
                    a.bottom = std::min(a.bottom, f.minY());
                continue;
            }
            for (auto& s : v->subviews()) stack.push_back(s);
        }
        return a;
    }

    void fault(const View& v, const std::string& text, const Rect& r, const Rect& area) {
        std::string what = v.className();
        if (!text.empty()) what += " \"" + text + "\"";
        m_faults.push_back(what + " at " + describe(r) + (m_overlay ? " outside the screen above the keyboard " : " outside the content area ") +
                           describe(area));
    }

    void check(const View& v, const std::string& text, const Rect& r, const std::shared_ptr<ScrollView>& holder,
               const Rect& area) {
        if (r.width() <= 0 || r.height() <= 0) return;
        if (inside(r, area)) return;
        if (onAnotherPage(v, r)) return;
        if (holder && scrollsIntoView(*holder, r, area)) return;
        if (m_lift > 0 && !v.isFirstResponder() && v.isDescendantOf(m_page.get()) &&
            inside(Rect(r.x(), r.y() + m_lift, r.width(), r.height()), area))
            return;
        fault(v, text, r, area);
    }

    void checkRows(TableView& table) {
        auto holder = table.isScrollEnabled() ? std::static_pointer_cast<ScrollView>(table.shared_from_this())
                                              : holdingScrollView(table);
        Rect frame = table.convertRectToView(table.bounds(), nullptr);
        Point off = table.contentOffset();
        int sections = table.numberOfSections();
        for (int s = 0; s < sections; ++s) {
            int rows = table.numberOfRowsInSection(s);
            for (int i = 0; i < rows; ++i) {
                Rect row = table.rectForRow(IndexPath{s, i});
                Rect r(frame.x() + row.x() - off.x, frame.y() + row.y() - off.y, row.width(), row.height());
                std::string text;
                if (auto cell = table.cellForRow(IndexPath{s, i})) {
                    text = Driver::textOf(*cell);
                    if (text.empty() && cell->textLabel()) text = cell->textLabel()->text();
                }
                check(table, "row " + std::to_string(s) + "." + std::to_string(i) + (text.empty() ? "" : " " + text), r,
                      holder, m_area.rect());
            }
        }
    }

    void walk(const std::shared_ptr<View>& v) {
        if (!v || v->isHidden() || v->alpha() < 0.01) return;
        // on its way somewhere (a header's names rising and coming back): checked where it stands
        if (Animator::shared().isAnimating(*v)) return;
        if (std::dynamic_pointer_cast<NavigationBar>(v) || std::dynamic_pointer_cast<TabBar>(v)) return;
        Rect r = v->convertRectToView(v->bounds(), nullptr);
        bool editing = v->isFirstResponder();
        Rect area = m_area.rect();
        if (editing && m_keyboard) area = area.intersection(Rect(0, 0, m_area.screen.width(), m_keyboard->minY()));
        if (auto label = std::dynamic_pointer_cast<Label>(v)) {
            if (!label->text().empty()) check(*v, label->text(), r, holdingScrollView(*v), area);
        } else if (std::dynamic_pointer_cast<Button>(v) || std::dynamic_pointer_cast<TextField>(v) ||
                   std::dynamic_pointer_cast<Switch>(v)) {
            check(*v, Driver::textOf(*v), r, holdingScrollView(*v), area);
        } else if (auto web = std::dynamic_pointer_cast<WebView>(v)) {
            // a page's text starts at the web view's top: a heading under a bar is not read
            if (!web->pageText().empty()) check(*v, "page " + web->pageTitle(), r, holdingScrollView(*v), area);
        }
        if (auto table = std::dynamic_pointer_cast<TableView>(v)) checkRows(*table);
        if (!v->dumpsSubviews() && !std::dynamic_pointer_cast<TableViewCell>(v)) return;
        for (auto& s : v->subviews()) walk(s);
    }

    Window& m_window;
    Area m_area;
    bool m_overlay = false;
    std::optional<Rect> m_keyboard;
    std::shared_ptr<View> m_page;
    double m_lift = 0;
    std::vector<std::string> m_faults;
};

// The tour, then every page `open` lists, on one device; what a person cannot see whole, one
// line each (and why the tour stopped, when it did).
std::string walkEveryPage(const std::string& device) {
    const auto steps = tourSteps();
    if (steps.empty()) return "bench/tour.txt not found";
    const std::string home = qy::testing::makeScratchFolder("qingyu-area");
    if (home.empty()) return "no scratch folder";
    std::vector<std::string> faults;
    std::set<std::string> seen;  // one report per fault and page
    {
        qy::phone::Session session;
        qy::phone::Options options;
        options.home = home;
        options.device = device;
        std::string error;
        if (!session.start(options, true, error)) return "the session did not start: " + error;
        auto look = [&](const std::string& step) {
            auto window = session.driver().window();
            if (!window) return;
            auto page = session.driver().frontPage();
            std::string where = page ? page->className() : std::string("(no page)");
            for (const auto& f : AreaCheck(*window, page && page->isViewLoaded() ? page->view() : nullptr).run())
                if (seen.insert(where + ": " + f).second) faults.push_back(where + ": " + f + "   after `" + step + "`");
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            auto r = session.execute(steps[i]);
            if (!r.ok) {
                faults.push_back("the tour stopped at line " + std::to_string(i + 1) + ": " + steps[i] + ": " + r.message +
                                 "\n" + session.screen());
                break;
            }
            look(steps[i]);
        }
        // every page `open` lists, opened on its own
        for (const auto& name : qy::phone::Session::pageClassNames()) {
            auto r = session.execute("open " + name);
            if (!r.ok) continue;
            look("open " + name);
            for (int i = 0; i < 3 && session.driver().hasAlert(); ++i) session.execute("alert 确定");
            auto nav = session.driver().frontNavigationController();
            if (nav && nav->viewControllers().size() > 1) nav->popToRootViewController(false);
            session.settle();
        }
    }
    fs::remove_all(home);
    std::string report;
    for (const auto& f : faults) report += "\n  " + f;
    return report;
}

// Each device in a process of its own: the app keeps process-wide state (a session's logins
// and caches) that a second session in the same process would start from.
std::string inChildProcess(const std::function<std::string()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        const std::string out = work();
        for (size_t at = 0; at < out.size();) {
            ssize_t n = write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\n  the walk ended abnormally (status " + std::to_string(status) + ")";
    return out;
}

class PageAreaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PageAreaTest, NothingUnderABarOrOffTheScreen) {
    const std::string device = GetParam();
    const std::string faults = inChildProcess([&] { return walkEveryPage(device); });
    EXPECT_TRUE(faults.empty()) << "things a person cannot see whole:" << faults;
}

INSTANTIATE_TEST_SUITE_P(Devices, PageAreaTest,
                         ::testing::Values("320x480@2,6.1", "320x480@2,7.1", "320x568@2,6.1", "320x568@2,7.1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return n;
                         });

}  // namespace
