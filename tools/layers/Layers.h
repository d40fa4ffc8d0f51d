#pragma once
// Which way the code's folders may lean on each other, and whether they do. Each folder
// (platform/<area>, src/<area>) declares the folders it links; it may include those and what
// they may include, nothing else, and no chain of includes may lead back to where it began.

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layers {

// folder -> the folders it links
using Graph = std::map<std::string, std::set<std::string>>;

// Lines "folder: used used ..." ("#" starts a comment).
Graph readDeclared(std::istream& in);

// One include of a header in another folder of the graph.
struct Include {
    std::string file;    // the including file, relative to the root
    std::string header;  // as written
    std::string from;    // its folder
    std::string to;      // the header's folder
};

// The folder a file or header path names: "platform/view/X.h" -> platform/view,
// "net/X.h" -> src/net (the app's areas are included from src/); none when it names no
// folder of `folders`.
std::optional<std::string> folderOf(const std::string& path, const std::set<std::string>& folders);

// Every include between two different folders of `folders` in their .h and .cpp files.
std::vector<Include> scanIncludes(const std::filesystem::path& root, const std::set<std::string>& folders);

// The folders of the tree: platform/* and src/*.
std::set<std::string> foldersUnder(const std::filesystem::path& root);

// A chain of folders that leads back to its first one, or none.
std::optional<std::vector<std::string>> findCycle(const Graph& graph);

// What is wrong: folders with no declared place, cycles among the declared links or among
// the includes, and includes of a folder that is not below the includer. Empty when sound.
std::vector<std::string> check(const Graph& declared, const std::set<std::string>& folders,
                               const std::vector<Include>& includes);

}  // namespace layers
