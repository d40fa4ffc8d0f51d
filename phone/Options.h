#pragma once
// The program's command line.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qy::phone {

// Where the calendar stands when a script or the tour starts without --now (local time).
inline constexpr const char* kScriptStartTime = "2026-12-17 08:00";

struct Options {
    std::string serviceRoot;  // other services instead of the embedded stand-in
    std::string home;         // the app's home directory
    std::string device;       // "320x480@2,7.1"
    std::string script;       // a command file, "-" for standard input
    std::string shotDir;      // write the tour's screens here
    std::string now;          // the calendar's start, "YYYY-MM-DD HH:MM" local time
    bool help = false;
    bool stats = false;       // print main-loop, start-up and memory figures at exit
    size_t longLists = 0;     // the stand-in's lists made this long (checks of long lists)
};

// None (with a message in `error`) for an unknown flag or a flag without its value.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// The usage text for --help.
std::string usage();

// Each command with what it does, for --help and the help command.
std::string commandList();
// The commands and what each does, as README's table says them.
const std::vector<std::pair<std::string, std::string>>& commandTable();

}  // namespace qy::phone
