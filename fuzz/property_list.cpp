// Arbitrary bytes as a property-list file (XML or binary) and as JSON text: the readers give
// a value or none, never a crash; whatever they give can be written back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::Bytes bytes(data, data + size);
    platform::Value plist = platform::PropertyList::parse(bytes);
    if (!plist.isNull()) {
        (void)platform::PropertyList::toXml(plist);
        (void)plist.description();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    platform::Value json = platform::Value::fromJson(text);
    if (!json.isNull()) {
        (void)json.toJson();
        (void)json.description();
        (void)json["result"][0]["id"].intValue();
    }
    return 0;
}
