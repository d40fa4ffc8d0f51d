/*
 * Turns one line of text into a lower-cased verb, its arguments and two unsplit tails of the line.
 * The line is trimmed first, and the token offsets index that trimmed text, so the tails must be
 * cut from it too. Blank lines and lines starting with '#' give a default CommandLine.
 */
#include "phone/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace qy::phone {

namespace {

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The size check leaves a lone quote mark as it is.
std::string unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Splits at spaces outside double quotes; returns each token and where the next text starts.
std::vector<std::pair<std::string, size_t>> tokens(const std::string& s) {
    std::vector<std::pair<std::string, size_t>> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        std::string tok;
        bool quoted = false;
        while (i < s.size() && (quoted || !std::isspace(static_cast<unsigned char>(s[i])))) {
            // Quote marks are dropped and only switch splitting off and on, so "a b"c is the
            // single token a bc.
            if (s[i] == '"') quoted = !quoted;
            else tok += s[i];
            ++i;
        }
        out.emplace_back(tok, i);
    }
    return out;
}

}  // namespace

CommandLine CommandLine::parse(const std::string& line) {
    CommandLine c;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') return c;
    auto toks = tokens(t);
    if (toks.empty()) return c;
    c.verb = toks[0].first;
    std::transform(c.verb.begin(), c.verb.end(), c.verb.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    for (size_t i = 1; i < toks.size(); ++i) c.args.push_back(toks[i].first);
    // Cut from the text, not joined from args, so inner spacing survives: Type "Name" x  y gives
    // restAfterFirst as x  y, both spaces kept.
    c.rest = unquote(trim(t.substr(toks[0].second)));
    if (toks.size() > 1) c.restAfterFirst = unquote(trim(t.substr(toks[1].second)));
    return c;
}

}  // namespace qy::phone
