/*
 * Converts positions between the two coordinate systems with the kit's own conversion.
 */
#include "bus/MapShift.h"

#include "platform/kits/MapCoordinateConversion.h"

namespace qy::bus {

platform::LocationCoordinate2D mapCoordinateOf(platform::LocationCoordinate2D wgs84) {
    return platform::decodeMapCoordinate(platform::convertWgs84ToMapCoordinate(wgs84));
}

platform::LocationCoordinate2D unshiftedPosition(platform::LocationCoordinate2D p) {
    const auto m = mapCoordinateOf(p);
    // With p = 30.002 and m = 30.004 the result is 30.000, the shift taken off once.
    return {double(float(2 * p.latitude - m.latitude)), double(float(2 * p.longitude - m.longitude))};
}

}  // namespace qy::bus
