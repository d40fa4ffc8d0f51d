#pragma once
// Lists kept in Documents under a file name (array property lists): the read notices, the
// search histories and the other small lists pages remember.

#include <string>

#include "platform/core/Value.h"

namespace qy {

class ListFile {
public:
    // The array stored under that name in Documents; a new empty array when the file is
    // missing or unreadable.
    static platform::Value readList(const std::string& fileName);
    // Saves the list whole (SaveQueue: atomically, off the main loop); false without saving when
    // either is none or the list has no property-list form.
    static bool writeList(const std::string& fileName, const platform::Value& list);
};

}  // namespace qy
