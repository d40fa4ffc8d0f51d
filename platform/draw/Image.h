#pragma once
// A bitmap image: premultiplied ARGB32 pixels (cairo's format) with a scale, so its size in
// points is pixels / scale. Named images come from the bundle ("back.png" finds back@2x.png
// on a scale-2 screen). A stretchable image keeps cap insets and is drawn in nine parts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {

class Image {
public:
    // A blank (transparent) image of the given pixel size.
    static std::shared_ptr<Image> create(int pixelWidth, int pixelHeight, double scale = 1.0);
    // From PNG bytes or a PNG file; none when they are not a PNG.
    static std::shared_ptr<Image> fromPng(const std::vector<uint8_t>& bytes, double scale = 1.0);
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 1.0);
    // A bundle image by name ("icon", "icon.png"), preferring the @2x/@3x variant for the
    // screen's scale; none when the bundle has no such image. Cached by name. Only the file's
    // header is read here: the pixels are decoded when first needed (drawing), or ahead of
    // time by prepare(), so a page that never draws never pays for its pictures.
    static std::shared_ptr<Image> named(const std::string& name);

    std::string name;  // the name it was loaded under, for the screen dump
    // An image without alpha (an opaque context, a PNG without alpha) and the grey-scale kind
    // that masks read by luminance.
    bool opaque = false;
    bool grayscale = false;
    // A stand-in for a bundle image that is not there: no pixels, only the name, so the
    // screen shows a labelled placeholder where the picture should be.
    bool missing = false;
    static std::shared_ptr<Image> missingNamed(const std::string& name);
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    double scale() const { return m_scale; }
    Size size() const { return {m_width / m_scale, m_height / m_scale}; }

    EdgeInsets capInsets;
    bool isStretchable() const { return capInsets != EdgeInsets{}; }
    std::shared_ptr<Image> stretchable(EdgeInsets insets) const;
    std::shared_ptr<Image> stretchable(int leftCap, int topCap) const;

    // Raw pixels, row-major, stride = 4 * width, premultiplied ARGB32 in native byte order.
    // A bundle picture is decoded here on first use; a file that no longer decodes (changed
    // since its header was read) gives transparent pixels of the same size.
    std::vector<uint32_t>& pixels() { return pixelStore(); }
    const std::vector<uint32_t>& pixels() const { return pixelStore(); }
    // Decodes a bundle picture now, on any thread (once; later calls return at once), so the
    // main loop finds it ready. Images made from pixels are always ready.
    void prepare() const { pixelStore(); }
    bool isDecoded() const;
    // For the screen, drawn on the main loop: true when the pixels can be had now without a
    // long decode there (decoded already, or small); otherwise the decode starts on the picture
    // worker (once) and the screen draws without the picture this time, to draw again when
    // decodesInFlight() is back to 0.
    bool readyToDraw() const;
    static size_t decodesInFlight();
    // Pictures with more pixels than this decode on the worker when the screen meets them
    // undecoded (a full-screen background takes tens of milliseconds, an icon a fraction of one).
    static constexpr int64_t kMainLoopDecodePixels = 32 * 1024;
    uint32_t pixel(int x, int y) const;
    std::vector<uint8_t> toPng() const;
    // Written atomically: a failed write leaves an older file whole.
    bool writePng(const std::string& path) const;
    // A copy with its own pixels.
    std::shared_ptr<Image> copy() const;
    // The picture scaled down to a pixel size no larger than its own, made once and kept with
    // the picture: cairo's filter for a downscale convolves every source pixel at each draw,
    // a kept copy is drawn pixel for pixel. Each picture keeps the few sizes it was last drawn
    // at. `best` asks for the finer filter. None for an empty picture or a size that is not
    // smaller. A picture's pixels must not change once it has been drawn scaled.
    std::shared_ptr<const Image> scaledDown(int pixelWidth, int pixelHeight, bool best = false) const;
    static constexpr size_t kScaledSizesKept = 3;

    // Forgets the images named() has loaded (after the device scale changes, in tests).
    static void clearNamedCache();

    Image(int w, int h, double scale) : m_width(w), m_height(h), m_scale(scale > 0 ? scale : 1), m_pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0)) {}

private:
    struct Deferred;
    struct ScaledCopies;
    std::vector<uint32_t>& pixelStore() const;
    static std::shared_ptr<Image> deferredFromFile(const std::string& path, double scale);

    std::shared_ptr<Deferred> m_deferred;  // a bundle picture's bytes until they are decoded
    mutable std::shared_ptr<ScaledCopies> m_scaled;  // made on the first scaled draw
    int m_width = 0, m_height = 0;
    double m_scale = 1;
    std::vector<uint32_t> m_pixels;
};

}  // namespace platform
