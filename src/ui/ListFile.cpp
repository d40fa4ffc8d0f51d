/*
 * Turns a bare file name into a path in Documents, then reads an array from there or queues one
 * for saving.
 */
#include "ui/ListFile.h"

#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"

namespace qy {

using platform::Value;

namespace {

std::string documentsFile(const std::string& fileName) { return platform::AppHome::documentsPath() + "/" + fileName; }

}  // namespace

Value ListFile::readList(const std::string& fileName) {
    if (fileName.empty()) return Value::array();
    Value list = platform::PropertyList::readArray(documentsFile(fileName));
    // A file holding some other kind of value also yields an empty array, so callers can always
    // treat the result as a list.
    return list.isArray() ? list : Value::array();
}

bool ListFile::writeList(const std::string& fileName, const Value& list) {
    if (fileName.empty() || list.isNull()) return false;
    return platform::SaveQueue::shared().keep(documentsFile(fileName), list);
}

}  // namespace qy
