/*
 * Builds coordinates field by field by name, so the longitude-first arguments cannot end up
 * swapped in the struct.
 */
#include "bus/MapUtils.h"

namespace qy {

platform::LocationCoordinate2D MapUtils::covert(double longitude, double latitude) {
    platform::LocationCoordinate2D c;
    c.latitude = latitude;
    c.longitude = longitude;
    return c;
}

platform::LocationCoordinate2D MapUtils::covert(const platform::LocationCoordinate2D& coordinate) {
    return covert(coordinate.longitude, coordinate.latitude);
}

}  // namespace qy
