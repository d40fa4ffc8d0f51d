#pragma once
// Debug lines of the service layer (off unless the debug log is on).

#include <string>

namespace qy {

void netDebugLog(const std::string& line);

}  // namespace qy
