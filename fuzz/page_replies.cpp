// Arbitrary replies to every page's reply handlers, at every action's address: no page may
// crash, hang or corrupt memory, whatever the services answer. Pages are found in the class
// registry, so a new page is covered by being registered.

#include <cstddef>
#include <cstdint>

#include "tests/harness/PageReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* replies = new qy::testing::PageReplies();  // one app for the whole run
    replies->handOne(data, size);
    return 0;
}
