#pragma once
// The passenger's favourite lines and stations, kept in two property-list files of
// Documents: "line.out" (line records, whole) and "station.out" (station names), each in
// the order added. There is no shared store: every user makes its own, which reads both
// files when made; users remove entries from the lists directly and then call save().

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class ScData {
public:
    static constexpr const char* kLineFile = "line.out";
    static constexpr const char* kStationFile = "station.out";

    // Reads both files; a missing or unreadable file is an empty list.
    ScData();

    // Told on the main loop whether the file was written.
    using Written = std::function<void(bool written)>;

    // Appends and saves that list's file; false at once when the list cannot be saved (an
    // entry with no property-list form). Otherwise `done` learns whether the file was
    // written: a person's favourite is never saved untold. An entry not written stays in this
    // store's memory only.
    bool addLine(const platform::Value& line, Written done);
    bool addStation(const platform::Value& name, Written done);
    // Saves both files as the app's own (a failed write is retried at the next save); false
    // when either list cannot be saved.
    bool save();

    // Saves the whole list to Documents/<file> (SaveQueue: atomically, off the main loop; a
    // failed write leaves the earlier file). True when the save is accepted; `done` learns
    // whether it was written (never called for a refused save).
    static bool writeToPlist(const std::string& file, const platform::Value& list, Written done);
    // The array stored in Documents/<file>, or none.
    static platform::Value readToArray(const std::string& file);

    // Mutable arrays (shared handles).
    platform::Value& linelist() { return m_linelist; }
    platform::Value& stationlist() { return m_stationlist; }

private:
    platform::Value m_linelist;
    platform::Value m_stationlist;
};

}  // namespace qy
