/*
 * Forwards each line to the platform's debug log under "net".
 */
#include "net/NetLog.h"

#include "platform/core/Log.h"

namespace qy {

void netDebugLog(const std::string& line) {
    platform::Log::debug("net", line);
}

}  // namespace qy
