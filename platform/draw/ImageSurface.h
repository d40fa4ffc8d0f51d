#pragma once
// Bridges between Image and cairo surfaces, for the drawing code only.

#include <cairo.h>

#include <memory>

#include "platform/draw/Image.h"

namespace platform {

// Owns a cairo surface reference.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// A surface that reads the image's own pixels (no copy); valid while the image lives and
// is not resized. Empty images give none.
SurfacePtr surfaceOverImage(const Image& image);

// A new image holding a copy of the surface's pixels (ARGB32 or RGB24 surfaces).
std::shared_ptr<Image> imageFromSurface(cairo_surface_t* surface, double scale);

}  // namespace platform
