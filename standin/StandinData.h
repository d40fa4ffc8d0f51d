#pragma once
// The stand-in's sample data: named JSON documents ("users", "notices", "version", ...),
// loaded from a directory of <name>.json files and replaceable or changeable at run time.
// Handlers run on the server's threads, so every access goes through the lock and readers
// get their own deep copy.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace qy::standin {

class StandinData {
public:
    // Loads every "*.json" file of dir under its file name without ".json". A file that
    // does not parse is skipped (its earlier content stays) and named in *error.
    bool loadDir(const std::string& dir, std::string* error = nullptr);
    void set(const std::string& name, platform::Value value);
    // A deep copy; none when the set is missing.
    platform::Value get(const std::string& name) const;
    // Changes a set in place under the lock; a missing set starts as none.
    void update(const std::string& name, const std::function<void(platform::Value&)>& change);
    std::vector<std::string> names() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, platform::Value> m_sets;
};

}  // namespace qy::standin
