#pragma once
// Debug output of the payment code, into the app's debug log.

#include <string>

namespace qy {

void payLog(const std::string& line);

}  // namespace qy
