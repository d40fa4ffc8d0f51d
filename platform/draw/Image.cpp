/*
 * Decodes PNG files into premultiplied 32-bit pixels, lends those pixels to cairo, and encodes
 * them back to PNG. An image owns its pixels directly or holds a Deferred with the file's bytes,
 * which pixelStore or the picture worker decodes once. readPngHeader supplies the size and opacity
 * beforehand, so they must agree with what decodePng later produces. Named images are shared
 * through a cache under one mutex, and scaledDown keeps recently used smaller copies with each
 * image. Cairo surfaces made here borrow the image's memory, so the image has to outlive them.
 */
#include "platform/draw/Image.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/draw/ImageSurface.h"
#include "platform/draw/ImageLookup.h"

namespace platform {

namespace {

// Larger images than this are refused rather than allocated (a hostile PNG header can
// claim any size): no side over 16384 pixels, and at most 32 M pixels (128 MB decoded),
// several times the largest picture a phone screen shows.
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(4096) * 8192;

// The sides are checked before the product, so w * h cannot overflow. A 16384 by 2048 image is
// exactly at the pixel limit and passes, one row more is refused. Zero sides pass, so callers that
// need pixels test for them separately.
bool sizeIsSane(int64_t w, int64_t h) { return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

// Borrows the byte vector, which must outlive the reading. pos never goes past the end, and
// readFromCursor relies on that when it subtracts.
struct ReadCursor {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

bool looksLikePng(const std::vector<uint8_t>& bytes) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

// The parts of a PNG's header that say what its decoded pixels will be, read without
// decoding: the size, and whether cairo gives it an alpha channel (colour types with alpha,
// or a transparency chunk before the image data).
struct PngHeader {
    int width = 0, height = 0;
    bool opaque = false;
};

// PNG numbers are stored high byte first. Reading byte by byte works on any host and at any
// alignment, and the casts keep the top byte's shift out of signed arithmetic.
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]); }

// The smallest accepted input is 29 bytes: the 8-byte signature, 8 for the first chunk's length
// and type, and 13 of IHDR data. Width is then at offset 16, height at 20 and the colour type at
// 25. An empty result does not mean the file is bad, only that deferredFromFile has to decode it
// at once.
std::optional<PngHeader> readPngHeader(const std::vector<uint8_t>& bytes) {
    if (!looksLikePng(bytes) || bytes.size() < 8 + 8 + 13) return std::nullopt;
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0 || be32(bytes.data() + 8) != 13) return std::nullopt;
    const int64_t w = be32(bytes.data() + 16), h = be32(bytes.data() + 20);
    if (w <= 0 || h <= 0 || !sizeIsSane(w, h)) return std::nullopt;
    const uint8_t colourType = bytes[25];
    bool alpha = colourType == 4 || colourType == 6;
    // walk the chunks up to the image data, looking for a transparency chunk
    size_t at = 8;
    // A file that runs out before its image data gives no header.
    for (;;) {
        if (at + 8 > bytes.size()) return std::nullopt;
        const uint32_t length = be32(bytes.data() + at);
        const char* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
        if (std::memcmp(type, "IDAT", 4) == 0) break;
        if (std::memcmp(type, "tRNS", 4) == 0) alpha = true;
        if (length > bytes.size() - at - 12) return std::nullopt;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. The 13-byte
        // IHDR thus moves the position from 8 to 33.
        at += 12 + size_t(length);
    }
    return PngHeader{int(w), int(h), !alpha};
}

// Held around each use of namedCache. Both are function statics, so they are built on first use,
// whatever the order of start-up.
std::mutex& namedMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<Image>>& namedCache() {
    static std::map<std::string, std::shared_ptr<Image>> cache;
    return cache;
}

}  // namespace

// Wraps the image's pixels without copying them. The surface must not outlive the image or a
// reallocation of its pixel vector. The format follows the opaque flag, so that flag has to be
// right before this is called.
SurfacePtr surfaceOverImage(const Image& image) {
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return nullptr;
    // The surface is only ever a source, so handing cairo a writable pointer is safe.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data()));
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        data, image.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
        image.pixelWidth() * 4);
    // Cairo reports failure with an error surface rather than null, so the status is what tells,
    // and that surface is still released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return SurfacePtr(s);
}

// Copies the pixels out, so the result does not depend on the surface afterwards. Other formats
// than the two 32-bit ones give null.
std::shared_ptr<Image> imageFromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Cairo may hold back drawing, and the bytes are only complete after a flush.
    cairo_surface_flush(surface);
    cairo_format_t fmt = cairo_image_surface_get_format(surface);
    if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) return nullptr;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    auto img = std::make_shared<Image>(w, h, scale);
    if (!data) return img;
    // Rows are copied one at a time because the surface's stride may be wider than its pixels,
    // while the image packs its rows tightly.
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint32_t* dst = img->pixels().data() + size_t(y) * size_t(w);
        if (fmt == CAIRO_FORMAT_RGB24) {
            // The top byte of an RGB24 pixel is undefined in cairo, so it is set to full alpha
            // here.
            for (int x = 0; x < w; ++x) dst[x] = row[x] | 0xff000000u;
        } else {
            std::memcpy(dst, row, size_t(w) * 4);
        }
    }
    img->opaque = fmt == CAIRO_FORMAT_RGB24;
    return img;
}

// Null for a negative or too large size. A zero side is allowed and gives an image without pixels.
std::shared_ptr<Image> Image::create(int pixelWidth, int pixelHeight, double scale) {
    if (!sizeIsSane(pixelWidth, pixelHeight)) return nullptr;
    return std::make_shared<Image>(pixelWidth, pixelHeight, scale);
}

namespace {

// The decoded rows arrive as R, G, B, A bytes (a filler for pictures without alpha); each
// pixel becomes one premultiplied ARGB32 word in place, rounded as cairo rounds.
inline uint32_t multiplyAlpha(uint32_t alpha, uint32_t colour) {
    // Divides by 255 with rounding, using only shifts. Alpha 128 and colour 200 give 25600 + 128 =
    // 25728, then (25728 + 100) >> 8 = 100, where the exact value is 100.4.
    const uint32_t t = alpha * colour + 0x80;
    return (t + (t >> 8)) >> 8;
}

// libpng calls this after its own conversions, when each pixel already takes four bytes. The word
// is built completely before it is copied back, because it overwrites the bytes it is made from. A
// fully transparent pixel becomes zero and loses its colour.
void premultiplyRow(png_structp, png_row_infop row, png_bytep data) {
    for (size_t i = 0; i < row->rowbytes; i += 4) {
        uint8_t* b = &data[i];
        const uint32_t alpha = b[3];
        uint32_t p = 0;
        if (alpha == 0xff)
            p = 0xff000000u | (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
        else if (alpha != 0)
            p = (alpha << 24) | (multiplyAlpha(alpha, b[0]) << 16) | (multiplyAlpha(alpha, b[1]) << 8) |
                multiplyAlpha(alpha, b[2]);
        std::memcpy(b, &p, 4);
    }
}

void packOpaqueRow(png_structp, png_row_infop row, png_bytep data) {
    for (size_t i = 0; i < row->rowbytes; i += 4) {
        uint8_t* b = &data[i];
        const uint32_t p = 0xff000000u | (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
        std::memcpy(b, &p, 4);
    }
}

// png_error does not return: it jumps back to the setjmp in decodePng, so nothing is copied from a
// file that is too short.
void readFromCursor(png_structp png, png_bytep data, png_size_t length) {
    auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (length > c->bytes->size() - c->pos) png_error(png, "truncated");
    std::memcpy(data, c->bytes->data() + c->pos, length);
    c->pos += length;
}

// Straight into the picture's own pixels, with the conversions cairo's reader makes (so a
// picture looks the same however it was loaded), without a second full-size buffer.
std::shared_ptr<Image> decodePng(const std::vector<uint8_t>& bytes, double scale) {
    // Errors jump without printing anything, and warnings are dropped.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                             [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
                                             [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    ReadCursor cursor{&bytes};
    // What the decoding fills lives on the heap: a local changed after setjmp has no defined
    // value once libpng jumps back on an error.
    struct Output {
        std::shared_ptr<Image> img;
        std::vector<png_bytep> rows;
    };
    const auto out = std::make_unique<Output>();
    // Errors and the explicit jumps below land here. png, info and out are not reassigned after
    // this point, so they still hold their values, and returning frees a half-filled picture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &cursor, readFromCursor);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    // Checked before the pixels are allocated. Jumping shares the clean-up above.
    if (!sizeIsSane(int64_t(w), int64_t(h))) png_longjmp(png, 1);
    // These requests bring the colour types and depths to four 8-bit channels, and must come
    // before png_read_update_info. A 2-bit palette image, for example, is unpacked to one index
    // per byte, turned into R, G, B and then given a filler byte. The filler is added only where
    // there is no alpha channel.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const int outType = png_get_color_type(png, info);
    const bool alpha = outType == PNG_COLOR_TYPE_RGB_ALPHA || outType == PNG_COLOR_TYPE_GRAY_ALPHA;
    // The row pointers below aim into a buffer of w words per row, so a longer row would run into
    // the next one. A width of 100 must give exactly 400 bytes.
    if (png_get_bit_depth(png, info) != 8 || png_get_rowbytes(png, info) != size_t(w) * 4) png_longjmp(png, 1);
    png_set_read_user_transform_fn(png, alpha ? premultiplyRow : packOpaqueRow);
    out->img = std::make_shared<Image>(int(w), int(h), scale);
    out->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        out->rows[y] = reinterpret_cast<png_bytep>(out->img->pixels().data() + size_t(y) * w);
    png_read_image(png, out->rows.data());
    // Reads the chunks after the pixels too, so a file cut off there still fails as a whole.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out->img->opaque = !alpha;
    return std::move(out->img);
}

}  // namespace

std::shared_ptr<Image> Image::fromPng(const std::vector<uint8_t>& bytes, double scale) {
    if (!looksLikePng(bytes)) return nullptr;
    return decodePng(bytes, scale);
}

namespace {
// Nothing means the file could not be opened. An empty file gives an empty vector, which then
// fails the PNG signature check.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}
}  // namespace

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale) {
    auto bytes = readWholeFile(path);
    return bytes ? fromPng(*bytes, scale) : nullptr;
}

// Held by shared pointer by the image and by a queued decode job, so the job can finish after the
// image is gone.
struct Image::Deferred {
    std::once_flag once;
    std::vector<uint8_t> bytes;  // the PNG file, dropped once decoded
    std::vector<uint32_t> pixels;
    std::atomic<bool> decoded{false};
    bool queued = false;  // main loop only: handed to the picture worker

    // The first caller decodes, and another thread arriving meanwhile waits for it. Afterwards
    // pixels has exactly width * height entries, even if decoding failed or gave another size,
    // because the image has already announced that size. Failure leaves zeros.
    void decode(int width, int height, double scale) {
        std::call_once(once, [&] {
            auto image = fromPng(bytes, scale);
            if (image && image->m_width == width && image->m_height == height)
                pixels = std::move(image->m_pixels);
            else
                pixels.assign(size_t(width) * size_t(height), 0);
            bytes = {};
            // Pairs with the acquire in isDecoded: a thread that sees true also sees the finished
            // pixels.
            decoded.store(true, std::memory_order_release);
        });
    }
};

namespace {
std::atomic<size_t> g_decodesInFlight{0};

WorkQueue& pictureWorker() {
    static auto* queue = new WorkQueue("pictures");  // never destroyed: jobs may outlive main
    return *queue;
}
}  // namespace

// The file is read now and only the decoding waits. Null if the file cannot be opened, or if it
// has no usable header and does not decode either.
std::shared_ptr<Image> Image::deferredFromFile(const std::string& path, double scale) {
    auto bytes = readWholeFile(path);
    if (!bytes) return nullptr;
    auto header = readPngHeader(*bytes);
    if (!header) return fromPng(*bytes, scale);  // odd files decode at once, as before
    // Made with no size so that no pixels are allocated, then given the header's size.
    auto img = std::make_shared<Image>(0, 0, scale);
    img->m_width = header->width;
    img->m_height = header->height;
    img->opaque = header->opaque;
    img->m_deferred = std::make_shared<Deferred>();
    img->m_deferred->bytes = std::move(*bytes);
    return img;
}

// Const, yet it may decode the whole picture on the calling thread the first time.
std::vector<uint32_t>& Image::pixelStore() const {
    if (!m_deferred) return const_cast<std::vector<uint32_t>&>(m_pixels);
    m_deferred->decode(m_width, m_height, m_scale);
    return m_deferred->pixels;
}

// Small pictures count as ready although undecoded, since decoding them on demand is acceptable.
// For a larger one the first call queues the decode, and calls return false until it is done. Past
// this test m_deferred is set, as isDecoded is true without it.
bool Image::readyToDraw() const {
    if (isDecoded() || int64_t(m_width) * int64_t(m_height) <= kMainLoopDecodePixels) return true;
    if (!m_deferred->queued) {
        m_deferred->queued = true;
        ++g_decodesInFlight;
        // Captures the shared Deferred and plain values, not this, because the image may be
        // destroyed first.
        pictureWorker().dispatch([d = m_deferred, w = m_width, h = m_height, scale = m_scale] {
            d->decode(w, h, scale);
            // The count drops on the main loop, so a picture stays in flight until the loop has
            // run after its decode.
            RunLoop::main().post([] { --g_decodesInFlight; });
        });
    }
    return false;
}

size_t Image::decodesInFlight() { return g_decodesInFlight.load(); }

bool Image::isDecoded() const { return !m_deferred || m_deferred->decoded.load(std::memory_order_acquire); }

// The lock is held through the lookup and the file read, so two threads asking for one name get
// the same object. Callers share that object; use copy before changing it.
std::shared_ptr<Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(namedMutex());
    auto& cache = namedCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Image> img;
    if (auto found = findBundleImage(name)) {
        img = deferredFromFile(found->path, found->scale);
        if (img) img->name = name;
    }
    // A missing image is looked up again next time: the bundle may gain it.
    if (img) cache[name] = img;
    return img;
}

std::shared_ptr<Image> Image::missingNamed(const std::string& name) {
    auto img = std::make_shared<Image>(0, 0, 1.0);
    img->name = name;
    img->missing = true;
    return img;
}

// Drops only the cache's references. Images in use stay valid, but a later named call loads a
// separate object.
void Image::clearNamedCache() {
    std::lock_guard<std::mutex> lock(namedMutex());
    namedCache().clear();
}

std::shared_ptr<Image> Image::copy() const {
    auto img = std::make_shared<Image>(*this);
    img->m_scaled.reset();  // a copy's pixels are its own to change
    // The copied image still points at the original's Deferred. Taking the pixels out, which
    // decodes them if needed, and dropping the pointer keeps later changes from reaching the
    // original.
    if (img->m_deferred) {
        img->m_pixels = pixels();
        img->m_deferred.reset();
    }
    return img;
}

// An entry matches on width, height and filter quality together. The mutex is held while a copy is
// drawn, so threads wanting copies of the same image take turns.
struct Image::ScaledCopies {
    struct Entry {
        int width, height;
        bool best;
        std::shared_ptr<const Image> image;
    };
    std::mutex mutex;
    std::vector<Entry> entries;  // most recently drawn first
};

// Null means there is nothing to shrink: an empty size, a larger side, or the same size. The
// result keeps the size in points: 400 pixels wide at scale 2 shrunk to 100 gets scale 0.5, and
// both are 200 points wide.
std::shared_ptr<const Image> Image::scaledDown(int pixelWidth, int pixelHeight, bool best) const {
    const int w = m_width, h = m_height;
    if (w <= 0 || h <= 0 || pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > w || pixelHeight > h ||
        (pixelWidth == w && pixelHeight == h))
        return nullptr;
    std::shared_ptr<ScaledCopies> copies;
    {
        // One lock for all images, held only while the set is created. Drawing happens under the
        // image's own mutex, so different images do not block each other.
        static std::mutex slot;
        std::lock_guard<std::mutex> lock(slot);
        if (!m_scaled) m_scaled = std::make_shared<ScaledCopies>();
        copies = m_scaled;
    }
    std::lock_guard<std::mutex> lock(copies->mutex);
    auto& entries = copies->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].width != pixelWidth || entries[i].height != pixelHeight || entries[i].best != best) continue;
        // Moves the hit to the front and keeps the order of the rest: A, B, C with a hit on C
        // becomes C, A, B.
        std::rotate(entries.begin(), entries.begin() + long(i), entries.begin() + long(i) + 1);
        return entries.front().image;
    }
    SurfacePtr source = surfaceOverImage(*this);
    if (!source) return nullptr;
    // Same size in points: the copy's scale grows as its pixels shrink (by the width).
    auto scaled = std::make_shared<Image>(pixelWidth, pixelHeight, m_scale * pixelWidth / w);
    // opaque must be set before the target surface is made, since it decides the pixel format.
    scaled->name = name;
    scaled->opaque = opaque;
    scaled->grayscale = grayscale;
    SurfacePtr target = surfaceOverImage(*scaled);
    if (!target) return nullptr;
    CairoPtr cr(cairo_create(target.get()));
    cairo_scale(cr.get(), double(pixelWidth) / w, double(pixelHeight) / h);
    cairo_set_source_surface(cr.get(), source.get(), 0, 0);
    // Repeats the edge pixels outwards. Otherwise the filter would mix in transparency beyond the
    // border and fade the edges.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), best ? CAIRO_FILTER_BEST : CAIRO_FILTER_GOOD);
    // Replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    // The surface borrows scaled's pixels, so drawing has to be finished before the image is
    // handed out.
    cairo_surface_flush(target.get());
    entries.insert(entries.begin(), ScaledCopies::Entry{pixelWidth, pixelHeight, best, scaled});
    // The new entry went in front, so the last is the one unused for longest. Callers that still
    // hold it keep it alive.
    if (entries.size() > kScaledSizesKept) entries.pop_back();
    return scaled;
}

std::shared_ptr<Image> Image::stretchable(EdgeInsets insets) const {
    auto img = copy();
    img->capInsets = insets;
    return img;
}

// Caps are in points. A width of 21 with a left cap of 10 leaves a right cap of 21 - 10 - 1 = 10
// and one point to stretch. A cap as wide as the image would give -1, which is raised to 0.
std::shared_ptr<Image> Image::stretchable(int leftCap, int topCap) const {
    // As the platform's cap widths: the one pixel column/row after the cap stretches; a
    // zero cap stretches the whole width/height.
    Size s = size();
    EdgeInsets in;
    if (leftCap > 0) {
        in.left = leftCap;
        in.right = std::max(0.0, s.width - leftCap - 1);
    }
    if (topCap > 0) {
        in.top = topCap;
        in.bottom = std::max(0.0, s.height - topCap - 1);
    }
    return stretchable(in);
}

// Returns the stored word, premultiplied, and 0 outside the image.
uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return pixels()[size_t(y) * size_t(m_width) + size_t(x)];
}

// An empty result means there were no pixels to write or that encoding failed.
std::vector<uint8_t> Image::toPng() const {
    std::vector<uint8_t> out;
    const std::vector<uint32_t>& pixels = this->pixels();
    if (m_width <= 0 || m_height <= 0 || pixels.size() < size_t(m_width) * size_t(m_height)) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    const int channels = opaque ? 3 : 4;
    std::vector<uint8_t> row(size_t(m_width) * size_t(channels));
    // A libpng error lands here. The partial output is cleared so that it cannot pass for a
    // finished file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    // Screenshots and pictures written here are read back by tools, not shipped: the fastest
    // level compresses them a little worse in a fraction of the time.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(m_width), png_uint_32(m_height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* src = pixels.data() + size_t(y) * size_t(m_width);
        uint8_t* dst = row.data();
        for (int x = 0; x < m_width; ++x) {
            uint32_t p = src[x];
            // The top byte is ignored for an opaque image.
            uint32_t a = opaque ? 255 : p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Adding half of alpha rounds to nearest. Alpha 128 with a stored 100 gives (25500 +
            // 64) / 128 = 199. The limit of 255 matters when a stored colour exceeds its alpha,
            // which would otherwise overflow the byte. Alpha 0 is kept apart because it cannot be
            // divided by.
            if (a != 255 && a != 0) {
                // stored premultiplied, as cairo draws; PNG wants straight alpha
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            } else if (a == 0) {
                r = g = b = 0;
            }
            *dst++ = uint8_t(r);
            *dst++ = uint8_t(g);
            *dst++ = uint8_t(b);
            // Keeps the bytes per pixel equal to channels, the size the row buffer was made with.
            if (!opaque) *dst++ = uint8_t(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encoding finishes in memory first, so if it fails the path is not touched.
bool Image::writePng(const std::string& path) const {
    std::vector<uint8_t> bytes = toPng();
    if (bytes.empty()) return false;
    return writeBytesAtomically(path, bytes);
}

}  // namespace platform
