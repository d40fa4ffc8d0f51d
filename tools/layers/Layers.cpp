/*
 * Checks that folders include each other only in the declared direction. The declared graph is
 * read from text, the folders are found on disk, and their sources are scanned for quoted
 * includes, each reduced to a pair of folders. The check then looks for cycles in both graphs with
 * one depth-first search and compares each include with everything reachable from its folder in
 * the declared graph. No state is kept between calls; findings come back as lines of text, and an
 * empty list means success.
 */
#include "tools/layers/Layers.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace layers {

namespace fs = std::filesystem;

// "a: b c # d" gives a -> {b, c}. A line without a colon, or with nothing before it, is skipped.
// "a:" still creates an entry with no links, which counts as declared, and repeated lines for one
// folder add up.
Graph readDeclared(std::istream& in) {
    Graph graph;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream name(line.substr(0, colon));
        std::string folder;
        if (!(name >> folder)) continue;
        auto& uses = graph[folder];
        std::istringstream rest(line.substr(colon + 1));
        for (std::string used; rest >> used;) uses.insert(used);
    }
    return graph;
}

std::optional<std::string> folderOf(const std::string& path, const std::set<std::string>& folders) {
    const auto first = path.find('/');
    if (first == std::string::npos) return std::nullopt;
    std::string folder;
    // The whole first component is compared, so "platforms/X.h" is not taken for platform and
    // becomes src/platforms. A file directly in platform/ or src/ has no second slash and belongs
    // to no folder.
    if (path.compare(0, first, "platform") == 0 || path.compare(0, first, "src") == 0) {
        const auto second = path.find('/', first + 1);
        if (second == std::string::npos) return std::nullopt;
        folder = path.substr(0, second);
    } else {
        folder = "src/" + path.substr(0, first);
    }
    if (!folders.count(folder)) return std::nullopt;
    return folder;
}

std::vector<Include> scanIncludes(const fs::path& root, const std::set<std::string>& folders) {
    // Only quoted includes match, so system headers in angle brackets are ignored. The regex is
    // static because compiling it is slow.
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const auto& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::smatch m;
            for (std::string line; std::getline(in, line);) {
                if (!std::regex_search(line, m, includeLine)) continue;
                const auto to = folderOf(m[1].str(), folders);
                // Headers that resolve to no known folder, and includes within one folder, are
                // dropped here, so from and to always differ in the result.
                if (to && *to != folder) out.push_back({file, m[1].str(), folder, *to});
            }
        }
    }
    return out;
}

std::set<std::string> foldersUnder(const fs::path& root) {
    std::set<std::string> out;
    for (const char* top : {"platform", "src"}) {
        if (!fs::is_directory(root / top)) continue;
        // Only the first level counts as a folder; anything deeper belongs to it and is reached by
        // the recursive scan.
        for (const auto& entry : fs::directory_iterator(root / top))
            if (entry.is_directory()) out.insert(std::string(top) + "/" + entry.path().filename().string());
    }
    return out;
}

namespace {

// Open means still on the current path, so meeting an Open folder again closes a cycle; meeting a
// Done one is harmless.
enum class Mark { New, Open, Done };

bool visit(const Graph& graph, const std::string& node, std::map<std::string, Mark>& marks,
           std::vector<std::string>& path, std::vector<std::string>& cycle) {
    marks[node] = Mark::Open;
    path.push_back(node);
    if (auto it = graph.find(node); it != graph.end()) {
        for (const auto& next : it->second) {
            const Mark mark = marks.count(next) ? marks[next] : Mark::New;
            if (mark == Mark::Open) {
                // The cycle starts where the repeated folder stands, not at the start of the path:
                // with path a, b, c and c using b, the result is b, c, b. A folder that uses
                // itself gives a, a.
                const auto start = std::find(path.begin(), path.end(), next);
                cycle.assign(start, path.end());
                cycle.push_back(next);
                return true;
            }
            if (mark == Mark::New && visit(graph, next, marks, path, cycle)) return true;
        }
    }
    path.pop_back();
    marks[node] = Mark::Done;
    return false;
}

std::string chain(const std::vector<std::string>& cycle) {
    std::string text;
    for (const auto& folder : cycle) text += (text.empty() ? "" : " -> ") + folder;
    return text;
}

// The folders `folder` may include: those it links, and theirs.
std::set<std::string> below(const Graph& declared, const std::string& folder) {
    // The starting folder is not put in the set unless a cycle leads back to it. The set also
    // stops the loop from running forever on such a cycle.
    std::set<std::string> seen;
    std::vector<std::string> todo{folder};
    while (!todo.empty()) {
        const std::string next = todo.back();
        todo.pop_back();
        auto it = declared.find(next);
        if (it == declared.end()) continue;
        for (const auto& used : it->second)
            if (seen.insert(used).second) todo.push_back(used);
    }
    return seen;
}

}  // namespace

std::optional<std::vector<std::string>> findCycle(const Graph& graph) {
    // The marks are shared by all starting points, so each folder is explored once however many
    // others use it.
    std::map<std::string, Mark> marks;
    std::vector<std::string> path, cycle;
    for (const auto& [node, uses] : graph)
        if (!marks.count(node) && visit(graph, node, marks, path, cycle)) return cycle;
    return std::nullopt;
}

std::vector<std::string> check(const Graph& declared, const std::set<std::string>& folders,
                               const std::vector<Include>& includes) {
    std::vector<std::string> problems;
    for (const auto& folder : folders)
        if (!declared.count(folder)) problems.push_back(folder + " has no declared place among the layers");
    if (auto cycle = findCycle(declared)) problems.push_back("the declared links go round: " + chain(*cycle));

    Graph used;
    for (const auto& inc : includes) used[inc.from].insert(inc.to);
    if (auto cycle = findCycle(used)) problems.push_back("the includes go round: " + chain(*cycle));

    std::map<std::string, std::set<std::string>> allowed;
    for (const auto& inc : includes) {
        // An undeclared folder was already reported once above; without this skip each of its
        // includes would be reported too.
        if (!declared.count(inc.from)) continue;
        auto it = allowed.find(inc.from);
        // What a folder may reach is worked out at its first include and kept for the rest.
        if (it == allowed.end()) it = allowed.emplace(inc.from, below(declared, inc.from)).first;
        if (!it->second.count(inc.to))
            problems.push_back(inc.file + " includes \"" + inc.header + "\": " + inc.from + " does not use " + inc.to);
    }
    return problems;
}

}  // namespace layers
