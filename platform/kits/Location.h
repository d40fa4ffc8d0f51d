#pragma once
// A position fix: a coordinate (WGS-84 from the location source, the map's own system once
// a map view hands it out), its accuracy and the moment it was taken.

#include <string>

namespace platform {

struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate2D&) const = default;
};

// Why no fix came: denied, no signal, a malformed configured position.
struct LocationError {
    enum Code { LocationUnknown = 0, Denied = 1, Network = 2 };
    int code = LocationUnknown;
    std::string message;
    std::string description() const { return "LocationError(" + std::to_string(code) + "): " + message; }
};

// What the person allowed this app (the platform's numbering).
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, AuthorizedAlways = 3, AuthorizedWhenInUse = 4 };

inline bool isAuthorized(AuthorizationStatus s) {
    return s == AuthorizationStatus::AuthorizedAlways || s == AuthorizationStatus::AuthorizedWhenInUse;
}

struct Location {
    LocationCoordinate2D coordinate;
    double horizontalAccuracy = 5;  // metres
    double timestamp = 0;           // run-loop clock seconds
};

}  // namespace platform
