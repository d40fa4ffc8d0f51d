#pragma once
// Property lists over libplist: Value in and out. Writes XML as the platform does (XML header,
// DOCTYPE, dictionary keys in sorted order); reads XML and binary.
//
// A none anywhere inside a value has no property-list form: such a value is refused, and a
// write of it leaves the file untouched. Dates are read as Unix time in seconds (a real).

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {

class PropertyList {
public:
    enum class Format { Xml, Binary };

    // XML or binary bytes to a value; none for anything malformed.
    static Value parse(const Bytes& bytes);
    static Value parse(std::string_view text);
    // None when the value has no property-list form.
    static std::optional<std::string> toXml(const Value& value);
    static std::optional<Bytes> toBinary(const Value& value);
    static bool hasPropertyListForm(const Value& value);

    // None for a missing or corrupt file, and for one whose top level is of the other type.
    // A path with a save of SaveQueue not yet on disk reads as that save (a copy).
    static Value readArray(const std::string& path);
    static Value readDictionary(const std::string& path);
    static Value read(const std::string& path);
    // Atomic and at once (pages save through SaveQueue instead); false (file untouched) when
    // the value has no property-list form or the write fails.
    static bool write(const std::string& path, const Value& value, Format format = Format::Xml);

    // Larger files are not property lists this app writes; refuse them rather than load them.
    static constexpr size_t kMaxFileBytes = 32u << 20;
};

}  // namespace platform
