#include "pay/PayLog.h"

#include <cstdio>

namespace qy {

void payLog(const std::string& line) {
    (void)line;
}

}  // namespace qy
