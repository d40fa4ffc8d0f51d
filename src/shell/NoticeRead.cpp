/*
 * Cuts the notice's id out of a notice page address by counting slashes, without checking what the
 * skipped pieces say.
 */
#include "shell/NoticeRead.h"

namespace qy {

std::optional<std::string> NoticeRead::noticeIdIn(const std::string& address) {
    const std::string marker = std::string(kContentMarker) + "/";
    const size_t at = address.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const std::string rest = address.substr(at + marker.size());
    // pieces: "tabid", "125", "ID", then the id
    size_t start = 0;
    // Each pass moves start past one slash: in "tabid/125/ID/57/x" it goes 6, 10, 13, and the id
    // "57" ends at the next slash.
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
