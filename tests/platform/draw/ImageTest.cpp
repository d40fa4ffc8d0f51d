/*
 * Checks how pictures are written to PNG, read back and looked up by name, mostly by comparing
 * their pixels with a known source or with a second decoder. Named lookups depend on process-wide
 * state: the bundle root, the current DeviceProfile and the cache of named images. A test
 * therefore sets the root or profile first and clears the cache before it looks anything up, or it
 * could be given a picture found under the earlier settings. Pictures found by name start with
 * only their header read, while those from bytes serve as the reference.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <png.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/draw/ImageSurface.h"
#include "tests/platform/draw/PixelHelpers.h"

using namespace platform;
using drawtest::near;
using drawtest::rgbaAt;

namespace fs = std::filesystem;

namespace {

// Owns a scratch folder for one test and deletes it with everything in it at the end of the scope.
// The process id and the counter keep folders apart between test processes and within one. file()
// only joins a path, so subfolders such as images have to be created by the test.
class TempDir {
public:
    TempDir() {
        m_path = fs::temp_directory_path() / ("qy-draw-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& path() const { return m_path; }

private:
    static inline int s_counter = 0;
    fs::path m_path;
};

// Holds the three cases that matter for alpha in six pixels: opaque red at (0, 0),
// half-transparent blue at (2, 1), and clear everywhere else.
std::shared_ptr<Image> sample() {
    auto ctx = GraphicsContext::createBitmap({3, 2}, false, 1);
    ctx->setFillColor(Color::rgba(1, 0, 0));
    ctx->fillRect(Rect(0, 0, 1, 1));
    ctx->setFillColor(Color::rgba(0, 0, 1, 0.5));
    ctx->fillRect(Rect(2, 1, 1, 1));
    return ctx->makeImage();
}

}  // namespace

TEST(ImageTest, PngRoundTripKeepsPixelsAndScale) {
    auto img = sample();
    auto bytes = img->toPng();
    ASSERT_FALSE(bytes.empty());
    // The scale is given by the caller: 3x2 pixels read at scale 2 measure 1.5x1 points.
    auto back = Image::fromPng(bytes, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 3);
    EXPECT_EQ(back->pixelHeight(), 2);
    EXPECT_EQ(back->size(), (Size{1.5, 1}));
    EXPECT_TRUE(near(rgbaAt(*back, 0, 0), 255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(*back, 1, 0).a, 0);
    // The wider tolerance allows for rounding when a half-transparent colour is multiplied by its
    // alpha and divided again.
    EXPECT_TRUE(near(rgbaAt(*back, 2, 1), 0, 0, 255, 128, 3));

    TempDir dir;
    ASSERT_TRUE(img->writePng(dir.file("a.png")));
    auto fromFile = Image::fromFile(dir.file("a.png"));
    ASSERT_TRUE(fromFile);
    // Only pixels are compared here, so the scale each picture was read at plays no part.
    EXPECT_EQ(fromFile->pixels(), back->pixels());
    // Writing does not create parent folders; it reports failure through the result.
    EXPECT_FALSE(img->writePng(dir.file("no/such/dir/a.png")));
    EXPECT_FALSE(Image(0, 0, 1).writePng(dir.file("empty.png"))) << "an empty image has no PNG";
}

TEST(ImageTest, BadBytesGiveNoImage) {
    auto good = sample()->toPng();
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {'n', 'o', 't', ' ', 'p', 'n', 'g'},
        std::vector<uint8_t>(good.begin(), good.begin() + 8),                    // signature only
        std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),  // truncated
    };
    // Headers claiming enormous images are refused before anything is allocated, including
    // sides whose product does not fit a signed 64-bit number, and one absurd side.
    auto withSize = [&](uint32_t w, uint32_t h) {
        auto b = good;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = uint8_t(w >> (24 - 8 * i));
            b[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        return b;
    };
    // About 4.5e18 pixels: the product still fits a signed 64-bit number, but not once it is
    // multiplied by 4 bytes a pixel.
    bad.push_back(withSize(0x7f000000, 0x7f000000));
    // About 1.4e19 pixels, already past the signed 64-bit limit of about 9.2e18.
    bad.push_back(withSize(0xDCDCDCDC, 0xDCDCDCDC));
    bad.push_back(withSize(0xFFFFFFFF, 0xFFFFFFFF));
    // Only a million pixels in all, so a limit on the area alone would let this one through.
    bad.push_back(withSize(1, 0x00100000));
    // Both sides are moderate, but the 256 million pixels would take about 1 GB at 4 bytes each.
    bad.push_back(withSize(16000, 16000));
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(Image::fromPng(bad[i])) << "case " << i;
    EXPECT_FALSE(Image::fromFile("/nonexistent/x.png"));
    EXPECT_EQ(sample()->pixel(-1, 0), 0u);
    // The sample is 3 wide, so column 3 is the first one outside. Reads out of range give 0 and
    // not a neighbouring row's pixel.
    EXPECT_EQ(sample()->pixel(3, 0), 0u);
}

TEST(ImageTest, NamedImagesComeFromTheBundleAtTheScreenScale) {
    TempDir dir;
    fs::create_directories(dir.path() / "images");
    // Both measure 4x4 points, 8 pixels at 2x being the same as 4 at 1x. That is why the size
    // check below holds whichever file is chosen.
    auto one = Image::create(4, 4, 1), two = Image::create(8, 8, 1);
    ASSERT_TRUE(one->writePng(dir.file("images/icon.png")));
    ASSERT_TRUE(two->writePng(dir.file("images/icon@2x.png")));
    ASSERT_TRUE(one->writePng(dir.file("images/photo.png")));
    Bundle::setMainRoot(dir.path().string());
    Image::clearNamedCache();

    // A scale of 0 means that the scale is not checked. The name starting with ../ does lead to an
    // existing file, so its refusal shows that names may not climb out of the images folder.
    struct Case {
        const char* name;
        double deviceScale;
        bool found;
        double scale;
    } cases[] = {
        {"icon", 2, true, 2}, {"icon.png", 2, true, 2}, {"icon@2x.png", 2, true, 2},
        {"icon.png", 1, true, 0},  // either file will do on a 1x screen: the points are the same
        {"photo.jpg", 2, true, 1},  // photo-like names are kept as PNG
        {"missing.png", 2, false, 0}, {"../images/icon.png", 2, false, 0}, {"", 2, false, 0},
    };
    for (const auto& c : cases) {
        DeviceProfile d;
        d.scale = c.deviceScale;
        DeviceProfile::setCurrent(d);
        // The same name is asked for at different device scales, so a picture cached for the
        // previous case must not answer this one.
        Image::clearNamedCache();
        auto img = Image::named(c.name);
        EXPECT_EQ(bool(img), c.found) << c.name << "@" << c.deviceScale;
        if (img && c.found) {
            if (c.scale > 0) {
                EXPECT_EQ(img->scale(), c.scale) << c.name;
            }
            EXPECT_EQ(img->size(), (Size{4, 4})) << c.name << ": the same size in points";
            // The picture keeps the name it was asked for, even where photo.jpg was found as
            // photo.png.
            EXPECT_EQ(img->name, c.name);
        }
    }
    DeviceProfile::reset();
    // Cached: the same object until the cache is cleared.
    EXPECT_EQ(Image::named("icon"), Image::named("icon"));
    // The root must not go on pointing at the temporary folder, which is deleted when dir goes out
    // of scope.
    Bundle::setMainRoot({});
    Image::clearNamedCache();
}

TEST(ImageTest, TheAppsImagesAreInTheBundle) {
    Bundle::setMainRoot({});
    Image::clearNamedCache();
    // A few the pages name, each drawn at 1x and 2x.
    for (const char* name : {"back.png", "kel_bus.png", "search_act.png", "main_bg.jpg", "dot.png", "in_st.jpg"}) {
        auto img = Image::named(name);
        ASSERT_TRUE(img) << name;
        // The first lookup of each round runs under the default profile, which is expected to
        // choose the 2x file.
        EXPECT_EQ(img->scale(), 2) << name;
        DeviceProfile d;
        d.scale = 1;
        DeviceProfile::setCurrent(d);
        Image::clearNamedCache();
        auto low = Image::named(name);
        ASSERT_TRUE(low) << name;
        EXPECT_EQ(low->size(), img->size()) << name;
        // Both the profile and the cache are put back inside the loop, or the next name would be
        // looked up at 1x and fail the scale check above.
        DeviceProfile::reset();
        Image::clearNamedCache();
    }
    EXPECT_EQ(Image::named("back.png")->size(), (Size{33, 33}));
}

// Bundle pictures are decoded on first use: until then only the header was read, and the
// pixels, once asked for (here or ahead of time on another thread), are the file's own.
TEST(ImageTest, NamedImagesDecodeOnFirstUseWithTheFilesPixels) {
    TempDir dir;
    fs::create_directories(dir.path() / "images");
    // An opaque context, so that this file contrasts with the sample, which has transparent
    // pixels.
    auto opaque = GraphicsContext::createBitmap({3, 2}, true, 1);
    opaque->setFillColor(Color::rgba(0, 1, 0));
    opaque->fillRect(Rect(0, 0, 3, 2));
    ASSERT_TRUE(opaque->makeImage()->writePng(dir.file("images/solid.png")));
    ASSERT_TRUE(sample()->writePng(dir.file("images/clear.png")));
    Bundle::setMainRoot(dir.path().string());
    Image::clearNamedCache();

    struct Case {
        const char* name;
        bool opaque;
    } cases[] = {{"solid", true}, {"clear", false}};
    for (const auto& c : cases) {
        // Read directly from the file, without the named lookup, as the reference for the lazy
        // picture.
        auto eager = Image::fromFile(dir.file(std::string("images/") + c.name + ".png"));
        ASSERT_TRUE(eager);
        auto lazy = Image::named(c.name);
        ASSERT_TRUE(lazy);
        // This has to come before the first call to pixels(), which would decode the picture.
        EXPECT_FALSE(lazy->isDecoded()) << c.name;
        EXPECT_EQ(lazy->opaque, c.opaque) << c.name << ": known from the header, before decoding";
        EXPECT_EQ(lazy->opaque, eager->opaque) << c.name;
        EXPECT_EQ(lazy->size(), eager->size()) << c.name;
        // ahead of time on another thread, then read here
        std::thread([lazy] { lazy->prepare(); }).join();
        // The join above ends the other thread's work before this line, so the flag is read
        // without a race.
        EXPECT_TRUE(lazy->isDecoded());
        EXPECT_EQ(lazy->pixels(), eager->pixels()) << c.name;
        // a copy owns its pixels: changing it leaves the cached picture alone
        auto copy = lazy->copy();
        copy->pixels()[0] = 0x12345678u;
        EXPECT_EQ(lazy->pixels(), eager->pixels()) << c.name;
    }

    // A file that changed into something undecodable after its header was read (or whose
    // body was bad from the start) gives transparent pixels of its size, not a crash.
    {
        auto bytes = sample()->toPng();
        // Longer than 60 bytes, the file keeps its first 31 bytes whole when the last 30 are
        // damaged. The width and height at bytes 16 to 23 are among them, so the size can still be
        // read.
        ASSERT_GT(bytes.size(), 60u);
        // XOR with a non-zero value is certain to change every byte it touches.
        for (size_t i = bytes.size() - 30; i < bytes.size(); ++i) bytes[i] ^= 0xa5;  // damage the data
        std::ofstream(dir.file("images/broken.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto broken = Image::named("broken");
        // The lookup succeeds because only the header has been read so far; the damage is met when
        // pixels() is called below.
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->pixels().size(), 6u);
        // In the undamaged sample this is the half-transparent blue pixel, so 0 shows that the
        // blank pixels are really in use.
        EXPECT_EQ(broken->pixel(2, 1), 0u);
    }
    Bundle::setMainRoot({});
    Image::clearNamedCache();
}

namespace {

// A PNG of the given kind, written with libpng: a gradient with varying alpha where the kind
// has alpha, so every conversion the reader makes shows in the pixels.
struct PngKind {
    const char* what;
    int colourType;
    int depth;
    bool interlaced;
    bool transparentIndex;  // palette pictures: a tRNS chunk
    double gamma;           // 0: no gAMA chunk
};

// Returns the whole file in memory, or an empty vector if libpng reports an error, which the
// caller checks before comparing.
std::vector<uint8_t> writeKind(const PngKind& k, int w, int h) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where the if is then taken. It has to
    // be set before the first call that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // libpng hands its output over in pieces. The pointer to out travels with the write struct and
    // comes back through png_get_io_ptr(), so out has to live until png_write_end() is done.
    png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
    }, nullptr);
    png_set_IHDR(png, info, w, h, k.depth, k.colourType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (k.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {90, 90, 90}};
        png_set_PLTE(png, info, palette, 4);
        if (k.transparentIndex) {
            // One value for each palette entry: opaque, half, clear and faint.
            png_byte alphas[4] = {255, 128, 0, 30};
            png_set_tRNS(png, info, alphas, 4, nullptr);
        }
    }
    // Like the palette and its alphas, this has to be set before png_write_info() writes these
    // chunks out.
    if (k.gamma > 0) png_set_gAMA(png, info, k.gamma);
    png_write_info(png, info);
    const int channels = k.colourType == PNG_COLOR_TYPE_RGB ? 3 : k.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : k.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const int bytesPerSample = k.depth == 16 ? 2 : 1;
    // Rows start zeroed because packed samples are joined in with |=. One byte a sample is more
    // than packed depths need, and 8 spare bytes follow.
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(w * channels * bytesPerSample + 8)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The channels are 71 apart so that mixed-up ones show: at x=1, y=2 channel 0 is
                // 59 and channel 1 is 130. Alpha is one of these channels and varies too.
                int v = (x * 37 + y * 11 + c * 71) % 256;
                // Palette samples are indexes and have to stay within the four entries.
                if (k.colourType == PNG_COLOR_TYPE_PALETTE) v = (x + y) % 4;
                // Keeps the top bits, so 130 at depth 2 becomes 130 >> 6 = 2.
                if (k.depth < 8 && k.colourType != PNG_COLOR_TYPE_PALETTE) v >>= (8 - k.depth);
                if (k.depth < 8) {
                    // packed samples, most significant first
                    const int perByte = 8 / k.depth, at = x / perByte, shift = 8 - k.depth * (x % perByte + 1);
                    rows[size_t(y)][size_t(at)] |= uint8_t(v << shift);
                } else if (bytesPerSample == 2) {
                    // PNG stores 16-bit samples high byte first. The low byte differs from the
                    // high one, 130 going with 125, so swapped bytes would show.
                    rows[size_t(y)][size_t((x * channels + c) * 2)] = uint8_t(v);
                    rows[size_t(y)][size_t((x * channels + c) * 2 + 1)] = uint8_t(255 - v);
                } else {
                    rows[size_t(y)][size_t(x * channels + c)] = uint8_t(v);
                }
            }
    // These point into rows, which must not change until the image is written. png_write_image()
    // makes the passes of an interlaced picture itself.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// Pictures decode to the same premultiplied pixels as cairo's own PNG reader gives, for every
// kind of PNG: palette (with and without transparency), grey (packed, with alpha), 16-bit,
// interlaced, with a gamma chunk, and every picture of the app's bundle.
TEST(ImageTest, DecodingMatchesCairosReaderForEveryKindOfPng) {
    const PngKind kinds[] = {
        {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0},
        {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 0},
        {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, 0},
        {"rgba with gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 1.0 / 1.8},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false, 0},
        {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, false, false, 0},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 0},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false, 0},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 4, false, true, 0},
    };
    // The reference decoder: cairo pulls the bytes through a callback that moves a cursor along
    // the vector. The cursor can live on the stack because cairo reads the whole stream within
    // this one call.
    auto viaCairo = [](const std::vector<uint8_t>& bytes) -> std::shared_ptr<Image> {
        struct Cursor {
            const std::vector<uint8_t>* bytes;
            size_t pos = 0;
        } cursor{&bytes};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
            [](void* c, unsigned char* data, unsigned int n) {
                auto* cur = static_cast<Cursor*>(c);
                // A truncated file has to end in a read error here, not in a read past the vector.
                if (cur->pos + n > cur->bytes->size()) return CAIRO_STATUS_READ_ERROR;
                std::memcpy(data, cur->bytes->data() + cur->pos, n);
                cur->pos += n;
                return CAIRO_STATUS_SUCCESS;
            },
            &cursor);
        auto img = imageFromSurface(s, 1);
        cairo_surface_destroy(s);
        return img;
    };
    // A failed ASSERT leaves only this lambda, so the loops below go on to the next picture.
    auto compare = [&](const std::string& what, const std::vector<uint8_t>& bytes) {
        auto ours = Image::fromPng(bytes), theirs = viaCairo(bytes);
        ASSERT_TRUE(ours) << what;
        ASSERT_TRUE(theirs) << what;
        EXPECT_EQ(ours->size(), theirs->size()) << what;
        EXPECT_EQ(ours->opaque, theirs->opaque) << what;
        // Differences are counted so that a bad picture gives one failure, not one for each pixel.
        size_t differing = 0;
        for (size_t i = 0; i < ours->pixels().size() && i < theirs->pixels().size(); ++i)
            differing += ours->pixels()[i] != theirs->pixels()[i];
        EXPECT_EQ(differing, 0u) << what;
    };
    for (const auto& k : kinds) {
        // The odd width makes packed rows end inside a byte: 23 samples of 2 bits take 5 bytes and
        // 6 bits.
        auto bytes = writeKind(k, 23, 9);
        ASSERT_FALSE(bytes.empty()) << k.what;
        compare(k.what, bytes);
    }
    // The iterator throws if the folder does not exist, so the test cannot pass just because there
    // was nothing to compare.
    for (const auto& entry : fs::directory_iterator(fs::path(Bundle::main().rootPath()) / "images")) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        compare(entry.path().filename().string(), bytes);
    }
}

TEST(ImageTest, TheRowArrowPictureShowsOnAWhiteRow) {
    Bundle::setMainRoot(QY_SOURCE_RESOURCES);
    Image::clearNamedCache();
    auto arrow = Image::named("down_arraw.png");
    // Finding an object is not enough: it must not be one flagged as missing.
    ASSERT_TRUE(arrow && !arrow->missing);
    // The same size and scale as the arrow, so its pixels are drawn one to one.
    auto row = GraphicsContext::createBitmap(arrow->size(), true, arrow->scale());
    ASSERT_TRUE(row);
    row->setFillColor(Color::white());
    row->fillRect(Rect(Point{}, arrow->size()));
    row->drawImage(*arrow, Rect(Point{}, arrow->size()));
    auto seen = row->makeImage();
    int dark = 0;
    for (int y = 0; y < seen->pixelHeight(); ++y)
        for (int x = 0; x < seen->pixelWidth(); ++x) {
            auto c = drawtest::rgbaAt(*seen, x, y);
            // Dark means a channel average below 200. White sums to 765 and the limit is 600, so
            // faint edge pixels do not count.
            if (c.r + c.g + c.b < 3 * 200) ++dark;
        }
    EXPECT_GT(dark, 10) << "the arrow must stand out from a white row";
    Image::clearNamedCache();
}
