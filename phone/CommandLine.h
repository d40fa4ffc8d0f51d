#pragma once
// One line a person (or a script) types: a verb and its arguments. Arguments may be quoted
// ("Bus 12") to hold spaces; the last argument of tap, type and alert is the rest of the
// line, so quotes are only needed inside it when it starts or ends with a space.

#include <string>
#include <vector>

namespace qy::phone {

struct CommandLine {
    std::string verb;               // lower-case; empty for a blank or comment line
    std::vector<std::string> args;  // split at spaces, quotes removed
    std::string rest;               // everything after the verb, trimmed, quotes removed when it is one quoted whole

    // The text after the first argument (for "type FIELD TEXT").
    std::string restAfterFirst;

    static CommandLine parse(const std::string& line);
};

}  // namespace qy::phone
