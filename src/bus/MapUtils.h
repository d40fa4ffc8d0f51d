#pragma once
// Two coordinate helpers of the position service; no page calls them yet.

#include "platform/kits/Location.h"

namespace qy {

class MapUtils {
public:
    // The coordinate at that longitude and latitude (note the order: longitude first).
    static platform::LocationCoordinate2D covert(double longitude, double latitude);
    // The same coordinate, built through the helper above.
    static platform::LocationCoordinate2D covert(const platform::LocationCoordinate2D& coordinate);
};

}  // namespace qy
