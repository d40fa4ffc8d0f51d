// Usage: qy-layers SOURCE_ROOT LAYERS_FILE
// Reads the includes of every folder of platform/ and src/ and fails (exit 1, one line a
// problem) on a cycle between folders or an include against the declared direction.
#include <fstream>
#include <iostream>

#include "tools/layers/Layers.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qy-layers SOURCE_ROOT LAYERS_FILE\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::cerr << "qy-layers: cannot read " << argv[2] << "\n";
        return 2;
    }
    const auto declared = layers::readDeclared(in);
    const auto folders = layers::foldersUnder(argv[1]);
    const auto problems = layers::check(declared, folders, layers::scanIncludes(argv[1], folders));
    for (const auto& p : problems) std::cout << p << "\n";
    if (!problems.empty()) return 1;
    std::cout << "qy-layers: " << folders.size() << " folders, no cycle, every include points down\n";
    return 0;
}
