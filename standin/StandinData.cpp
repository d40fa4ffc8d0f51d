/*
 * Keeps named JSON documents in one map behind a mutex, copying them on the way in and out.
 * Loading a directory reads and parses without the lock and stores each document separately, so a
 * concurrent reader may see some files already replaced and others not yet.
 */
#include "standin/StandinData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qy::standin {

bool StandinData::loadDir(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (error) *error = "not a directory: " + dir;
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no specified order; sorting keeps the load order and the list of
    // problems stable.
    std::sort(files.begin(), files.end());
    bool ok = true;
    std::string problems;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string parseError;
        platform::Value value = platform::Value::fromJson(text.str(), &parseError);
        if (!in || value.isNull()) {
            ok = false;
            problems += file.filename().string() + ": " + (parseError.empty() ? "unreadable" : parseError) + "\n";
            continue;
        }
        set(file.stem().string(), value);
    }
    if (error) *error = problems;
    return ok;
}

void StandinData::set(const std::string& name, platform::Value value) {
    std::lock_guard lock(m_mutex);
    // Our own copy, so a caller that keeps the value cannot change it behind the lock.
    m_sets[name] = value.deepCopy();
}

platform::Value StandinData::get(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_sets.find(name);
    // The copy is made before the lock is released, so an update cannot change the document
    // halfway through it.
    return it == m_sets.end() ? platform::Value() : it->second.deepCopy();
}

void StandinData::update(const std::string& name, const std::function<void(platform::Value&)>& change) {
    std::lock_guard lock(m_mutex);
    // The mutex is not recursive, so the callback must not call this object's methods. A missing
    // name gets its entry here, even if the callback changes nothing.
    change(m_sets[name]);
}

std::vector<std::string> StandinData::names() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [k, v] : m_sets) out.push_back(k);
    return out;
}

void StandinData::clear() {
    std::lock_guard lock(m_mutex);
    m_sets.clear();
}

}  // namespace qy::standin
