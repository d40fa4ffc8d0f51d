#include "shell/NoticeRead.h"

#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"

namespace qy {

using platform::Value;

namespace {

std::string documentsFile(const std::string& fileName) { return platform::AppHome::documentsPath() + "/" + fileName; }

}  // namespace

Value NoticeRead::readList(const std::string& fileName) {
    if (fileName.empty()) return Value::array();
    Value list = platform::PropertyList::readArray(documentsFile(fileName));
    return list.isArray() ? list : Value::array();
}

bool NoticeRead::writeList(const std::string& fileName, const Value& list) {
    if (fileName.empty() || list.isNull()) return false;
    return platform::SaveQueue::shared().save(documentsFile(fileName), list);
}

std::optional<std::string> NoticeRead::noticeIdIn(const std::string& address) {
    const std::string marker = std::string(kContentMarker) + "/";
    const size_t at = address.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const std::string rest = address.substr(at + marker.size());
    // pieces: "tabid", "125", "ID", then the id
    size_t start = 0;
    for (int piece = 0; piece < 3; ++piece) {
        const size_t slash = rest.find('/', start);
        if (slash == std::string::npos) return std::nullopt;
        start = slash + 1;
    }
    const size_t end = rest.find('/', start);
    std::string id = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (id.empty()) return std::nullopt;
    return id;
}

}  // namespace qy
