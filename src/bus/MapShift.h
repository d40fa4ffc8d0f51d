#pragma once
// The map kit reports positions in its own shifted system; the bus services keep stations in
// WGS-84. Shifting the shifted position once more and stepping back by that difference
// undoes the shift closely enough for a 1500 m search.

#include "platform/kits/Location.h"

namespace qy::bus {

// K(p): the kit's conversion of a WGS-84 coordinate into the map's system.
platform::LocationCoordinate2D mapCoordinateOf(platform::LocationCoordinate2D wgs84);
// 2p - K(p), each part narrowed to single precision as the services have always been asked.
platform::LocationCoordinate2D unshiftedPosition(platform::LocationCoordinate2D mapPosition);

}  // namespace qy::bus
