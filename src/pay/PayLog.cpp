/*
 * Passes payment log lines to the platform's debug log under "pay".
 */
#include "pay/PayLog.h"

#include "platform/core/Log.h"

namespace qy {

void payLog(const std::string& line) {
    platform::Log::debug("pay", line);
}

}  // namespace qy
