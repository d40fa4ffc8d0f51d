// Arbitrary payment result strings and return addresses: a result always comes back (status 0
// when nothing can be read), never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pay/AlixPayResult.h"
#include "pay/PayReturn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto result = qy::AlixPayResult::initWithString(text)) (void)result->description();
    (void)qy::PayReturn::resultForURL("TarnKovaltSchemes://safepay/?" + text);
    (void)qy::PayReturn::resultForURL(text);
    return 0;
}
