#include "phone/Options.h"

namespace qy::phone {

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        std::string flag = a.substr(0, a.find('='));
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (a == "--stats") {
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
    if (!o.script.empty() && !o.shotDir.empty()) {
        error = "--script and --shot do not go together";
        return std::nullopt;
    }
    return o;
}

std::string commandList() {
    return "commands:\n"
           "  screen                    show the screen again\n"
           "  tap TEXT                  tap what says TEXT: a button, a label, a segment's title, a map\n"
           "                            marker's title, a tab; a label beside a switch flips the switch\n"
           "  tap TEXT @N               the N-th (from 0, top to bottom) of several that say TEXT\n"
           "  tap #TAG                  tap the view with that tag\n"
           "  tap + | tap -             a stepper's plus or minus (\"tap TEXT +\": the stepper beside TEXT)\n"
           "  row [SECTION] N           tap row N (from 0) of the table on screen\n"
           "  suggest N                 choose suggestion N (from 0) under the field being typed in\n"
           "  type FIELD TEXT           clear the field (its text, placeholder, outlet or #TAG), type TEXT\n"
           "  alert BUTTON              tap a button of the alert or sheet in front (or a row of its wheel)\n"
           "  link TEXT|ADDRESS         follow a link of the web page by its text or address\n"
           "  swipe left|right|up|down [TEXT]  draw a finger across the screen (or the view showing TEXT)\n"
           "  back                      the navigation bar's back button\n"
           "  open CLASS                push a new page of that class on the navigation stack in front\n"
           "  pages                     list the page classes open accepts\n"
           "  wait SECONDS              let time pass (the calendar moves with it)\n"
           "  shot FILE.png             write a PNG of the screen (a new or regular file)\n"
           "  help                      this list\n"
           "  quit                      end the session\n"
           "After each step the program prints what left the app (browser: , dialled: , opened: ,\n"
           "payment client: , web view ran: ) and the text messages the stand-in sent (sms: );\n"
           "$code in a command is the code of the last such message.\n";
}

std::string usage() {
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
