#pragma once
// The program's command line.

#include <optional>
#include <string>
#include <vector>

namespace qy::phone {

struct Options {
    std::string serviceRoot;  // other services instead of the embedded stand-in
    std::string home;         // the app's home directory
    std::string device;       // "320x480@2,7.1"
    std::string script;       // a command file, "-" for standard input
    std::string shotDir;      // write the tour's screens here
    bool help = false;
    bool stats = false;       // print main-loop, start-up and memory figures at exit
};

// None (with a message in `error`) for an unknown flag or a flag without its value.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// The usage text for --help.
std::string usage();

}  // namespace qy::phone
