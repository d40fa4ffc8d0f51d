#pragma once
// The notices the user has read: their ids, in the order first opened, in the Documents file
// "noticeread.out" (an array property list of strings). The generic web page records an id
// when a notice page opens after the notices list; the home screen reads the list for its
// unread badge and the notices address.

#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "ui/ListFile.h"

namespace qy {

class NoticeRead {
public:
    static constexpr const char* kFileName = "noticeread.out";
    static constexpr const char* kListMarker = "MobileNotice.aspx";
    static constexpr const char* kContentMarker = "NoticeContent";

    // The read ids now (empty when none are recorded).
    static platform::Value readIds() { return ListFile::readList(kFileName); }

    // The notice id in a notice page address: the fourth "/"-separated piece after the first
    // "NoticeContent/" (".../NoticeContent/tabid/125/ID/<id>"). None when the address has no
    // such piece, or it is empty.
    static std::optional<std::string> noticeIdIn(const std::string& address);
};

}  // namespace qy
