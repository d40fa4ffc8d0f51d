#pragma once
// The map's coordinate system and the kit's conversion into it. The map draws in GCJ-02, the
// national offset datum: a deterministic shift of a few hundred metres inside the country
// and none outside it. Pages use the conversion only as a pair,
//     decodeMapCoordinate(convertWgs84ToMapCoordinate(p)),
// so the intermediate form is opaque to them (two hex-encoded texts).

#include <string>

#include "platform/kits/Location.h"

namespace platform {

struct EncodedMapCoordinate {
    std::string x;  // longitude, encoded
    std::string y;  // latitude, encoded
};

EncodedMapCoordinate convertWgs84ToMapCoordinate(LocationCoordinate2D wgs84);
// A malformed encoded value decodes to (0, 0).
LocationCoordinate2D decodeMapCoordinate(const EncodedMapCoordinate& encoded);
// The shift itself, for the kit's own use (the user's fix on the map).
LocationCoordinate2D wgs84ToMapCoordinate(LocationCoordinate2D wgs84);

}  // namespace platform
