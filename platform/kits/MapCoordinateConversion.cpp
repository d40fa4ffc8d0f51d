/*
 * Moves WGS-84 positions into the map's datum and carries the result through a pair of hex texts.
 * wgs84ToMapCoordinate does the arithmetic, the convert function spells each shifted axis as text
 * in hex, and the decode function reverses that spelling but not the shift. Nothing is kept
 * between calls.
 */
#include "platform/kits/MapCoordinateConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>


namespace platform {

namespace {

// The publicly documented WGS-84 → GCJ-02 approximation (Krasovsky ellipsoid).
constexpr double kAxis = 6378245.0;
constexpr double kEccentricity2 = 0.00669342162296594323;

// A plain box in degrees whose edges count as inside. NaN fails all four tests and would count as
// inside too, so the caller checks for finite values first.
bool outsideCountry(double lat, double lon) { return lon < 72.004 || lon > 137.8347 || lat < 0.8293 || lat > 55.8271; }

// x and y are degrees east of 105 and north of 35, and the result is in metres. x is negative in
// the west, hence the fabs under the root.
double shiftLatitude(double x, double y) {
    const double pi = std::numbers::pi;
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * pi) + 40.0 * std::sin(y / 3.0 * pi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * pi) + 320 * std::sin(y * pi / 30.0)) * 2.0 / 3.0;
    return r;
}

double shiftLongitude(double x, double y) {
    const double pi = std::numbers::pi;
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * pi) + 40.0 * std::sin(x / 3.0 * pi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * pi) + 300.0 * std::sin(x / 30.0 * pi)) * 2.0 / 3.0;
    return r;
}

// Each character of the decimal text becomes two hex digits, high half first: 1.5 prints as
// "1.500000000000" and starts "312e35".
std::string encode(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12f", v);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char* c = buf; *c; ++c) {
        out += digits[(unsigned char)*c >> 4];
        out += digits[(unsigned char)*c & 15];
    }
    return out;
}

double decode(const std::string& s) {
    // Eighty digits are forty characters, the size of the buffer encode prints into.
    if (s.empty() || s.size() % 2 || s.size() > 80) return 0;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string text;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return 0;
        text += char(hi * 16 + lo);
    }
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Text left over after the number makes the whole value malformed.
    if (text.empty() || !end || *end || !std::isfinite(v)) return 0;
    return v;
}

}  // namespace

LocationCoordinate2D wgs84ToMapCoordinate(LocationCoordinate2D p) {
    if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || outsideCountry(p.latitude, p.longitude)) return p;
    const double pi = std::numbers::pi;
    double dLat = shiftLatitude(p.longitude - 105.0, p.latitude - 35.0);
    double dLon = shiftLongitude(p.longitude - 105.0, p.latitude - 35.0);
    double radLat = p.latitude / 180.0 * pi;
    double magic = std::sin(radLat);
    magic = 1 - kEccentricity2 * magic * magic;
    double sqrtMagic = std::sqrt(magic);
    // Metres become degrees through the ellipsoid's radii at this latitude; the one for longitude
    // shrinks with the cosine.
    dLat = (dLat * 180.0) / ((kAxis * (1 - kEccentricity2)) / (magic * sqrtMagic) * pi);
    dLon = (dLon * 180.0) / (kAxis / sqrtMagic * std::cos(radLat) * pi);
    return {p.latitude + dLat, p.longitude + dLon};
}

EncodedMapCoordinate convertWgs84ToMapCoordinate(LocationCoordinate2D wgs84) {
    auto m = wgs84ToMapCoordinate(wgs84);
    // The pair takes longitude first, the reverse of LocationCoordinate2D.
    return {encode(m.longitude), encode(m.latitude)};
}

LocationCoordinate2D decodeMapCoordinate(const EncodedMapCoordinate& encoded) {
    return {decode(encoded.y), decode(encoded.x)};
}

}  // namespace platform
