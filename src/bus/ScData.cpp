#include "bus/ScData.h"

#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"

namespace qy {

using platform::PropertyList;
using platform::Value;

namespace {

std::string documentsFile(const std::string& file) { return platform::AppHome::documentsPath() + "/" + file; }

Value readOrEmpty(const std::string& file) {
    Value list = ScData::readToArray(file);
    return list.isArray() ? list : Value::array();
}

}  // namespace

ScData::ScData() : m_linelist(readOrEmpty(kLineFile)), m_stationlist(readOrEmpty(kStationFile)) {}

bool ScData::addLine(const Value& line, Written done) {
    m_linelist.append(line);
    return writeToPlist(kLineFile, m_linelist, std::move(done));
}

bool ScData::addStation(const Value& name, Written done) {
    m_stationlist.append(name);
    return writeToPlist(kStationFile, m_stationlist, std::move(done));
}

bool ScData::save() {
    auto& saves = platform::SaveQueue::shared();
    const bool lines = m_linelist.isArray() && saves.keep(documentsFile(kLineFile), m_linelist);
    const bool stations = m_stationlist.isArray() && saves.keep(documentsFile(kStationFile), m_stationlist);
    return lines && stations;
}

bool ScData::writeToPlist(const std::string& file, const Value& list, Written done) {
    if (file.empty() || !list.isArray()) return false;
    // Written atomically off the main loop: a crash mid-write must not leave a truncated file
    // that would read as an empty list and then be saved over the passenger's favourites.
    return platform::SaveQueue::shared().save(documentsFile(file), list, std::move(done));
}

Value ScData::readToArray(const std::string& file) {
    if (file.empty()) return {};
    return PropertyList::readArray(documentsFile(file));
}

}  // namespace qy
