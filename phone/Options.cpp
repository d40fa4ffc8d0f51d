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

std::string usage() {
    return "usage: qingyu [--home DIR] [--device WxH@SCALE,VERSION] [--service-root URL]\n"
           "              [--script FILE|-] [--shot DIR] [--stats]\n"
           "\n"
           "Starts the app with the stand-in services on a free loopback port (or the services\n"
           "at --service-root) and shows its screen as text after every step.\n"
           "  --home DIR       the app's home (default $XDG_DATA_HOME/qingyu or ~/.local/share/qingyu)\n"
           "  --device SPEC    the phone it plays, e.g. 320x480@2,7.1 (default 320x568@2,8.4)\n"
           "  --script FILE    run commands from FILE ('-': standard input) on the virtual clock;\n"
           "                   exits 1 with the screen when a command cannot be done\n"
           "  --shot DIR       write a PNG of each screen of a short tour into DIR\n"
           "  --stats          print main-loop task times, start-up CPU and memory at exit\n"
           "\n" +
           std::string("commands: ") +
           "screen | tap TEXT | tap #TAG | row [SECTION] N | type FIELD TEXT | alert BUTTON | back | "
           "wait SECONDS | shot FILE.png | help | quit\n";
}

}  // namespace qy::phone
