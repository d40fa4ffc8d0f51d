/*
 * Sends each binding fault to one process-wide handler, or to the debug log when that handler is
 * empty.
 */
#include "platform/view/Bindings.h"

#include <mutex>

#include "platform/core/Log.h"

namespace platform {

namespace {

BindingFaultHandler& handlerSlot() {
    static BindingFaultHandler handler;
    return handler;
}

}  // namespace

BindingFaultHandler setBindingFaultHandler(BindingFaultHandler handler) {
    // Moving leaves the slot's value unspecified, so the next line must assign it.
    BindingFaultHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

void reportBindingFault(const std::string& message) {
    if (auto& h = handlerSlot()) {
        h(message);
        return;
    }
    Log::debug("interface", message);
}

}  // namespace platform
