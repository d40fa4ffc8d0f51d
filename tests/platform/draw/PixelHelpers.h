/*
 * Turns a packed pixel into plain components that a test can compare within a tolerance and print.
 */
#pragma once
// Reading pixels back in tests: premultiplied ARGB32 to plain components.

#include <cstdint>
#include <ostream>

#include "platform/draw/Image.h"

namespace drawtest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Rgba rgbaAt(const platform::Image& img, int x, int y) {
    uint32_t p = img.pixel(x, y);
    Rgba c;
    c.a = int(p >> 24);
    int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    // Division is only for partial alpha: at 255 the components are already plain, and 0 cannot
    // divide. Stored red 64 under alpha 128 gives 64 * 255 / 128 = 127.
    if (c.a > 0 && c.a < 255) {
        r = r * 255 / c.a;
        g = g * 255 / c.a;
        b = b * 255 / c.a;
    }
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

inline bool near(const Rgba& c, int r, int g, int b, int a, int tol = 8) {
    auto close = [tol](int x, int y) { return x - y <= tol && y - x <= tol; };
    return close(c.r, r) && close(c.g, g) && close(c.b, b) && close(c.a, a);
}

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

}  // namespace drawtest
