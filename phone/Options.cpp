/*
 * Turns the program's arguments into an Options record and supplies the text that explains them.
 * parseOptions walks the arguments once and stops at the first one it cannot use. The help side is
 * built in layers: commandTable holds the commands, commandList wraps them into two columns, and
 * usage puts the flags in front of that list. Session prints commandList on its own for the help
 * command, so both places show the same words.
 */
#include "phone/Options.h"

#include <sstream>

namespace qy::phone {

// Reads left to right, so a flag given twice keeps its last value. Values are stored as typed:
// Session::start is where the device, the time and the service address are checked. A help flag
// does not end the loop, so a bad argument after it still gives none. `error` is written only on
// failure, and no flag here sets longLists, which stays 0.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the value of the current argument and, in the two-word form, moves `i` on so the
        // loop does not read the value as a flag. The next argument is taken whatever it looks
        // like: "--home --stats" makes "--stats" the home. "--home=" gives an empty string, which
        // Session::start treats like a flag not given.
        auto value = [&](std::string& into) {
            // "--flag=value" or "--flag value"
            if (auto eq = a.find('='); eq != std::string::npos) {
                into = a.substr(eq + 1);
                return true;
            }
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        // Without '=', find gives npos and substr keeps the whole argument; "--now=2026-12-17
        // 08:00" gives "--now".
        std::string flag = a.substr(0, a.find('='));
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (a == "--stats") {
            // The whole argument is compared here, not `flag`, so "--stats=1" is refused as
            // unknown.
            o.stats = true;
        } else if (flag == "--service-root") {
            if (!value(o.serviceRoot)) return std::nullopt;
        } else if (flag == "--home") {
            if (!value(o.home)) return std::nullopt;
        } else if (flag == "--device") {
            if (!value(o.device)) return std::nullopt;
        } else if (flag == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (flag == "--shot") {
            if (!value(o.shotDir)) return std::nullopt;
        } else if (flag == "--now") {
            if (!value(o.now)) return std::nullopt;
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    // Tested after the loop, so the order of the two flags does not matter.
    if (!o.script.empty() && !o.shotDir.empty()) {
        error = "--script and --shot do not go together";
        return std::nullopt;
    }
    return o;
}

// Built on the first call and kept for the whole run, so the reference stays valid. The order here
// is the order shown. Session::run matches verbs by itself: an entry added here is only listed
// until a branch there handles it.
const std::vector<std::pair<std::string, std::string>>& commandTable() {
    // README's table of commands, word for word (without its marks): a test holds them equal.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"screen", "looks again"},
        {"tap TEXT", "taps what says TEXT: a button, a label, a segment's title, a map marker's title, a tab, an acting section header, a station of the line page's strip by its name, a button of the keyboard's bar (上一项, 下一项, 完成); a label beside a switch flips the switch"},
        {"tap TEXT @N", "the N-th (from 0, top to bottom, left to right) of several things that say TEXT, e.g. the second row's 删除"},
        {"tap #TAG", "taps the view with that tag"},
        {"tap +, tap -", "a stepper's plus or minus (tap TEXT +: the stepper beside TEXT)"},
        {"row [SECTION] N", "taps row N (from 0) of the table on screen (not a field's suggestions), where the row is in view"},
        {"suggest N", "chooses suggestion N (from 0, top to bottom) offered beside the field being typed in"},
        {"type FIELD TEXT", "clears the field (by its text, placeholder, outlet or #TAG) and types TEXT; a field not being edited is tapped first"},
        {"return", "presses the keyboard's return key on the field being edited"},
        {"alert BUTTON", "taps a button of the alert or sheet in front; for a sheet's wheel (wheel: [晴屿驾校] 东湾驾校), turns it to that row and taps its 完成"},
        {"link TEXT|ADDRESS", "follows a link of the web page where its words are in view (the app's own link rules decide, as for a tap in the page)"},
        {"swipe left|right|up|down [TEXT]", "draws a finger across the screen (or the view showing TEXT, a web page by a line it shows or a link's text)"},
        {"back", "the navigation bar's back button"},
        {"open CLASS", "pushes a new page of that class on the navigation stack in front (for pages no page opens)"},
        {"pages", "lists the class names open accepts"},
        {"wait SECONDS", "lets time pass; the calendar moves with it"},
        {"nowait STEP", "does a step that acts (tap, row, type, back, ...) without waiting for what it starts, as a person who does not wait for the busy indicator: the requests it sends stay unanswered while the next steps act, until a step without nowait (after its own action) or wait lets the replies come (with --service-root they come when they arrive); e.g. nowait tap 立即登录, then back"},
        {"shot FILE.png", "writes a PNG of the screen (to a new or regular file in a folder that exists)"},
        {"help", "lists the commands"},
        {"quit", "ends the session"},
    };
    return table;
}

namespace {
// The columns a text takes on a terminal: a CJK character (three bytes or more) counts two.
size_t columns(const std::string& text) {
    size_t w = 0;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Continuation bytes of UTF-8 (10xxxxxx) add nothing, and a lead byte from 0xE0 up starts
        // a character of three bytes or more: "N路" is 1 + 2 = 3 columns.
        if ((b & 0xC0) != 0x80) w += b >= 0xE0 ? 2 : 1;
    }
    return w;
}
}  // namespace

std::string commandList() {
    // each command, its words wrapped at 100 columns under a column of their own
    constexpr size_t kIndent = 28, kWidth = 100;
    std::string out = "commands:\n";
    for (const auto& [command, what] : commandTable()) {
        std::string line = "  " + command;
        // Pads to column 28 while at least two spaces remain: "  screen" (8) gets 20. A command
        // reaching 27 or more gets just two, so its first line of words starts further right.
        line += line.size() + 1 < kIndent ? std::string(kIndent - line.size(), ' ') : std::string("  ");
        size_t width = columns(line);  // columns taken on the line
        std::istringstream words(what);
        std::string word;
        bool first = true;
        while (words >> word) {
            const size_t w = columns(word);
            // The 1 is the space before the word: at width 95 a word of 4 still fits (100), one of
            // 5 wraps. The first word on a line is placed however long it is, which avoids an
            // empty line; text without spaces is not broken and may pass 100.
            if (!first && width + 1 + w > kWidth) {
                out += line + "\n";
                line = std::string(kIndent, ' ');
                width = kIndent;
                first = true;
            }
            if (!first) line += ' ', ++width;
            line += word;
            width += w;
            first = false;
        }
        out += line + "\n";
    }
    // These labels repeat the prefixes that Session::takeOutside and its helpers write; a change
    // to one needs the other.
    out += "After each step the program prints what left the app (browser: , dialled: , opened: ,\n"
           "payment client: , web view ran: ) and the text messages the stand-in sent (sms: );\n"
           "$code in a command is the code of the last such message.\n";
    return out;
}

std::string usage() {
    // The start time comes from the constant Session::start uses, so the help cannot disagree with
    // it. Wrapping it in std::string is what lets + join it to the literals.
    return "usage: qingyu [--home DIR] [--device WxH@SCALE,VERSION] [--service-root URL]\n"
           "              [--now \"YYYY-MM-DD HH:MM\"] [--script FILE|-] [--shot DIR] [--stats]\n"
           "\n"
           "Starts the app with the stand-in services on a free loopback port (or the services\n"
           "at --service-root) and shows its screen as text after every step.\n"
           "  --home DIR       the app's home (default $XDG_DATA_HOME/qingyu or ~/.local/share/qingyu)\n"
           "  --device WxH@S,V the phone it plays: screen width x height in points, scale and\n"
           "                   system version, e.g. 320x480@2,7.1 (default 320x568@2,8.4)\n"
           "  --script FILE    run commands from FILE ('-': standard input) on the virtual clock;\n"
           "                   exits 1 with the screen when a command cannot be done\n"
           "  --shot DIR       write a PNG of each screen of a short tour into DIR\n"
           "  --now TIME       the calendar's start, local time (scripts and the tour start at\n"
           "                   " + std::string(kScriptStartTime) + " without it); it moves with wait and each step\n"
           "  --stats          print main-loop task times, start-up CPU and memory at exit\n"
           "\n" +
           commandList();
}

}  // namespace qy::phone
