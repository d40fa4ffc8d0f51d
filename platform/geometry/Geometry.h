/*
 * Small value types that the drawing and text code pass about by copy, nearly all compared field
 * by field with exact doubles and no tolerance. Rect keeps its size as given, even negative, and
 * its edge accessors sort the edges, so the hit and overlap tests build on those accessors rather
 * than on origin and size. Transform treats a point as a row vector, which fixes the order in
 * which transforms combine. Font and TextSpan are what TextMetrics builds its layouts and cache
 * keys from.
 */
#pragma once
// Points, sizes, rectangles, insets, affine transforms and colours, in points.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // The four edges hold for a negative size too: x 10 with width -4 gives minX 6 and maxX 10.
    // isEmpty still calls such a rectangle empty.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half open: the left and top edges are inside, the right and bottom ones are not, so a point
    // on the border of two adjoining rectangles belongs to one of them.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
    }
    // Rectangles that only touch share nothing. The result is then the zero Rect at (0, 0), not an
    // empty one at the place where they meet.
    Rect intersection(const Rect& r) const {
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0) return Rect();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Nothing is clamped: width 10 inset by 6 becomes -2, which isEmpty reports. Negative insets
    // grow the rectangle.
    Rect inset(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy); }
    Rect offset(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Affine transform [a b 0; c d 0; tx ty 1], as the platform's.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Transform identity() { return {}; }
    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Turns (1, 0) towards (0, 1) for a positive angle, which looks clockwise where y grows
    // downwards.
    static Transform rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // this then other
    Transform concat(const Transform& o) const {
        // Order matters: moving by 10 and then doubling takes x = 1 to 22, while doubling first
        // and then moving takes it to 12.
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    Transform inverted() const {
        double det = a * d - b * c;
        // A transform that flattens the plane, such as a scale by 0, has no inverse and comes back
        // unchanged.
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool isIdentity() const { return *this == Transform{}; }
    bool operator==(const Transform&) const = default;
};

class Image;

// RGBA in 0..1; a colour may instead be a pattern of an image (tiled).
struct Color {
    double r = 0, g = 0, b = 0, a = 0;
    std::shared_ptr<Image> pattern;
    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a, nullptr}; }
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a, nullptr}; }
    static Color white(double w = 1, double a = 1) { return {w, w, w, a, nullptr}; }
    static Color black() { return {0, 0, 0, 1, nullptr}; }
    static Color clear() { return {0, 0, 0, 0, nullptr}; }
    static Color gray() { return white(0.5); }
    static Color lightGray() { return white(2.0 / 3); }
    static Color darkGray() { return white(1.0 / 3); }
    static Color red() { return rgba(1, 0, 0); }
    static Color green() { return rgba(0, 1, 0); }
    static Color blue() { return rgba(0, 0, 1); }
    static Color patternImage(std::shared_ptr<Image> img) { Color c{0, 0, 0, 1, nullptr}; c.pattern = std::move(img); return c; }
    Color withAlpha(double alpha) const { Color c = *this; c.a = alpha; return c; }
    // A pattern never counts as clear, whatever its alpha.
    bool isClear() const { return !pattern && a <= 0; }
    // Patterns are equal when they are the same Image object; two images with equal pixels differ.
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a && pattern == o.pattern; }
};

struct Font {
    double size = 17;
    bool bold = false;
    std::string family;  // empty: the system font
    static Font system(double size) { return {size, false, {}}; }
    static Font boldSystem(double size) { return {size, true, {}}; }
    bool operator==(const Font&) const = default;
};

// A run of a text in UTF-8 bytes (bold parts of a label's text).
struct TextSpan {
    // Bytes, not characters: in "公交" the second character starts at byte 3.
    size_t byteStart = 0;
    size_t byteLength = 0;
    bool operator==(const TextSpan&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

}  // namespace platform
