/*
 * Drives the picture, encryption, screen-class, date and layer helpers with small inputs and
 * compares results with values worked out by hand. The drawing tests share one path: paint flat
 * colours into a bitmap, pass the image through a helper, then read single pixels back as colour
 * or alpha. Sizes are in points and pixels are addressed in device pixels, so results drawn at
 * another scale are sampled at the point times the image's scale. The device profile and the main
 * run loop are process-wide, so the tests that change them reset them before ending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/view/View.h"
#include "ui/DataEncryption.h"
#include "ui/DateFormat.h"
#include "ui/ImageScale.h"
#include "ui/Resolutions.h"
#include "ui/VrAnimations.h"
#include "ui/VrIcons.h"
#include "ui/VrImages.h"
#include "ui/VrResizeAndRound.h"

using namespace platform;

namespace {

// Rectangles are painted in list order, so a later one covers an earlier one, and what none of
// them touches keeps the empty bitmap's transparency. At the default scale of 1 a point is one
// pixel.
std::shared_ptr<Image> filled(Size size, std::initializer_list<std::pair<Rect, Color>> parts, double scale = 1) {
    auto ctx = GraphicsContext::createBitmap(size, false, scale);
    for (auto& [r, c] : parts) {
        ctx->setFillColor(c);
        ctx->fillRect(r);
    }
    return ctx->makeImage();
}

// A pixel is alpha, red, green, blue from the high byte down. Masking off alpha lets a colour be
// compared as 0xff0000 whatever its opacity, so opacity needs its own check through alpha().
uint32_t rgb(const Image& img, int x, int y) { return img.pixel(x, y) & 0xffffff; }
int alpha(const Image& img, int x, int y) { return int(img.pixel(x, y) >> 24); }

// The buffer holds two digits and the terminator. The zero in the format keeps small bytes two
// wide, so 7 becomes "07" and the text is twice as long as the data.
std::string hex(const Bytes& b) {
    std::string s;
    char buf[3];
    for (auto v : b) {
        std::snprintf(buf, sizeof buf, "%02x", v);
        s += buf;
    }
    return s;
}

TEST(ResizeAndRoundTest, CoversTheCanvasCentredAndRoundsOnlyTheNamedCorners) {
    // 200 x 100: red left half, blue right half; at 50 x 50 it is drawn 100 x 50 at x -25
    auto wide = filled({200, 100}, {{Rect(0, 0, 100, 100), Color::red()}, {Rect(100, 0, 100, 100), Color::blue()}});
    EXPECT_EQ(qy::VrResizeAndRound::coverRect(wide->size(), {50, 50}), Rect(-25, 0, 100, 50));
    auto small = qy::VrResizeAndRound::imageResizedToSize(*wide, {50.4, 49.6});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), (Size{50, 50}));
    double s = small->scale();
    // Halved and shifted by -25, canvas x 10 shows source x (10 + 25) / 0.5 = 70, in the red half,
    // and x 40 shows 130, in the blue half. A stretched picture would pass here too, which is why
    // coverRect is checked separately.
    EXPECT_EQ(rgb(*small, int(10 * s), int(25 * s)), 0xff0000u);
    EXPECT_EQ(rgb(*small, int(40 * s), int(25 * s)), 0x0000ffu);

    struct Case {
        unsigned corners;
        bool topLeftCut, topRightCut, bottomRightCut, bottomLeftCut;
    } cases[] = {
        {CornerTopLeft, true, false, false, false},
        {CornerTopRight | CornerBottomLeft, false, true, false, true},
        {CornerBottomRight, false, false, true, false},
        {CornerAll, true, true, true, true},
    };
    // With radius 10 the outermost corner pixel lies about 13 points from the arc's centre, so
    // zero alpha there means that corner was cut. The centre pixel must stay opaque in each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corners);
        auto r = qy::VrResizeAndRound::imageResizedToSize(*wide, {40, 40}, 10, c.corners, false);
        ASSERT_TRUE(r);
        // The canvas is square, so the same last index serves for both x and y.
        int last = r->pixelWidth() - 1;
        EXPECT_EQ(alpha(*r, 0, 0) == 0, c.topLeftCut);
        EXPECT_EQ(alpha(*r, last, 0) == 0, c.topRightCut);
        EXPECT_EQ(alpha(*r, last, last) == 0, c.bottomRightCut);
        EXPECT_EQ(alpha(*r, 0, last) == 0, c.bottomLeftCut);
        EXPECT_EQ(alpha(*r, last / 2, last / 2), 255);
    }
    EXPECT_FALSE(qy::VrResizeAndRound::imageResizedToSize(*wide, {0, 10}));
}

TEST(ResizeAndRoundTest, MaximumSizeShrinksProportionallyButNeverEnlarges) {
    auto img = filled({80, 40}, {{Rect(0, 0, 80, 40), Color::green()}});
    struct Case {
        // The factor is the smallest of 1, width ratio and height ratio. For 80 x 40 within 100 x
        // 10 that is min(1, 1.25, 0.25), giving 20 x 10; within 200 x 200 it stays 1.
        Size max, expected;
    } cases[] = {{{200, 200}, {80, 40}}, {{40, 100}, {40, 20}}, {{100, 10}, {20, 10}}};
    for (const auto& c : cases) {
        auto out = qy::VrResizeAndRound::imageWithMaximumSize(*img, c.max);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.expected);
    }
}

TEST(ImageScaleTest, RectanglesFromTextsAndPicturesPastedIntoThem) {
    // Two usable entries are mixed with a number and unreadable text. Those two, an index past
    // either end, a null value and an empty list must all give the empty rectangle instead of
    // failing.
    Value rects = Value::array({Value("{{0, 0}, {10, 10}}"), Value(5), Value("{{20, 5}, {10, 30}}"), Value("junk")});
    struct Case {
        Value list;
        int64_t index;
        Rect expected;
    } cases[] = {
        {rects, 0, Rect(0, 0, 10, 10)}, {rects, 2, Rect(20, 5, 10, 30)}, {rects, 1, Rect()},
        {rects, 3, Rect()},             {rects, 4, Rect()},               {rects, -1, Rect()},
        {Value(), 0, Rect()},           {Value::array(), 0, Rect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(qy::ImageScale::rectFromArray(c.list, c.index), c.expected);
    }

    auto red = filled({4, 4}, {{Rect(0, 0, 4, 4), Color::red()}});
    auto blue = filled({4, 4}, {{Rect(0, 0, 4, 4), Color::blue()}});
    EXPECT_FALSE(qy::ImageScale::fixedImages({}, rects));
    // the second picture has no rectangle (its entry is a number) and is left out
    auto sheet = qy::ImageScale::fixedImages({red, blue, blue}, rects);
    ASSERT_TRUE(sheet);
    // Pictures and rectangles are paired by index, so skipping the second does not move the third:
    // blue goes to entry 2, spanning x 20 to 30 and y 5 to 35. The sheet must reach at least that
    // far.
    EXPECT_GE(sheet->size().width, 30);
    EXPECT_GE(sheet->size().height, 35);
    EXPECT_EQ(rgb(*sheet, 5, 5), 0xff0000u);
    EXPECT_EQ(rgb(*sheet, 25, 30), 0x0000ffu);
    EXPECT_EQ(alpha(*sheet, 15, 20), 0);

    // pasting none gives the receiver itself; pasting a picture draws it in place
    EXPECT_EQ(qy::ImageScale::fixedImage(red, nullptr, Rect(0, 0, 2, 2)), red);
    // The 4 x 4 blue picture is squeezed into the 2 x 2 rectangle, so it covers pixels 2 and 3 on
    // each axis and leaves the rest red.
    auto pasted = qy::ImageScale::fixedImage(red, blue, Rect(2, 2, 2, 2));
    EXPECT_EQ(rgb(*pasted, 0, 0), 0xff0000u);
    EXPECT_EQ(rgb(*pasted, 3, 3), 0x0000ffu);
    auto stretched = qy::ImageScale::scaleToSize(*red, {9, 3});
    EXPECT_EQ(stretched->size(), (Size{9, 3}));
    EXPECT_EQ(rgb(*stretched, 8, 2), 0xff0000u);
}

TEST(IconsTest, TheFillShowsOnlyThroughTheMask) {
    // mask: left half opaque, right half transparent
    auto mask = GraphicsContext::createBitmap({20, 20}, false, 1);
    mask->setFillColor(Color::black());
    mask->fillRect(Rect(0, 0, 10, 20));
    auto maskImage = mask->makeImage();
    auto fill = filled({20, 20}, {{Rect(0, 0, 20, 20), Color::red()}});

    // The mask gives shape through its alpha, not its colour: it is painted black, yet the icon
    // comes out red.
    auto icon = qy::VrIcons::applyAlphaFromImage(*fill, *maskImage, 0, {0, 0}, std::nullopt);
    ASSERT_TRUE(icon);
    double s = icon->scale();
    EXPECT_EQ(rgb(*icon, int(3 * s), int(10 * s)), 0xff0000u);
    EXPECT_EQ(alpha(*icon, int(3 * s), int(10 * s)), 255);
    EXPECT_EQ(alpha(*icon, int(17 * s), int(10 * s)), 0);

    // with a background the canvas is filled everywhere
    auto backed = qy::VrIcons::iconWithForeground(*maskImage, *fill, Color::white(), 0);
    EXPECT_EQ(rgb(*backed, int(17 * s), int(10 * s)), 0xffffffu);
    EXPECT_EQ(rgb(*backed, int(3 * s), int(10 * s)), 0xff0000u);

    // gradient icons keep the mask's shape; the light one is lighter than the dark one
    auto light = qy::VrIcons::lightIcon(*maskImage), dark = qy::VrIcons::darkIcon(*maskImage);
    ASSERT_TRUE(light && dark);
    // The lowest byte, blue, serves as the measure of brightness. The scale taken from the first
    // icon is reused, so these samples rely on the gradient icons having the same scale.
    EXPECT_GT(rgb(*light, int(5 * s), int(10 * s)) & 0xff, rgb(*dark, int(5 * s), int(10 * s)) & 0xff);
    EXPECT_LT(alpha(*light, int(18 * s), int(3 * s)), 40);
}

TEST(AesTest, EcbWithTheKeyTextsFirstSixteenBytes) {
    struct Case {
        std::string text, key, expected;
    } cases[] = {
        {"hello", "abc", "775406e13dad8afa22d0a8aedcd12665"},
        {"0123456789abcdef", "key-that-is-longer-than-sixteen",
         "3bd166a24c363e4caee6d02aa2fb2ef805301f3a4417a28d042ce31eacd31c81"},
    };
    for (const auto& c : cases) {
        auto out = qy::DataEncryption::ASE128EncodeedDataWithKey(c.text, c.key);
        ASSERT_TRUE(out);
        EXPECT_EQ(hex(*out), c.expected);
    }
    // Padding is always added, so the output is (n / 16 + 1) * 16 bytes: 16 bytes in give 32 out,
    // and empty input still gives one block of 16.
    EXPECT_EQ(qy::DataEncryption::ASE128EncodeedDataWithKey(Bytes(16, 7), "k")->size(), 32u);
    EXPECT_EQ(qy::DataEncryption::ASE128EncodeedDataWithKey(Bytes(), "k")->size(), 16u);
}

TEST(DeviceAndDateTest, ResolutionsByScreenAndDatesByPattern) {
    struct Case {
        const char* idiom;
        double height, scale;
        // A scale of 0 counts as 1 and an empty idiom is treated as a phone. Height separates 2
        // from 3 on phones, while the pads differ by scale.
        int expected;
    } cases[] = {
        {"phone", 480, 1, 1}, {"phone", 480, 2, 2}, {"phone", 568, 2, 3}, {"phone", 480, 0, 1},
        {"", 568, 2, 3},      {"pad", 1024, 0, 4},  {"pad", 1024, 2, 5},
    };
    for (const auto& c : cases) {
        DeviceProfile p;
        p.idiom = c.idiom;
        p.screenHeight = c.height;
        p.scale = c.scale;
        DeviceProfile::setCurrent(p);
        EXPECT_EQ(qy::Resolutions::currentResolution(), c.expected) << c.idiom << " " << c.height << "@" << c.scale;
        EXPECT_EQ(qy::Resolutions::isRunningOniPhone5(), c.expected == 3);
    }
    DeviceProfile::reset();
    // 2015-06-15 12:00 UTC: the same calendar day in every time zone
    EXPECT_EQ(qy::DateFormat::stringWithDateFormat(1434369600, "yyyy-MM-dd"), "2015-06-15");
    // A single M writes the month without a leading zero, and characters that are not pattern
    // letters pass through unchanged.
    EXPECT_EQ(qy::DateFormat::stringWithDateFormat(1434369600, "yyyy年M月"), "2015年6月");
}

TEST(LayerEffectsTest, PopUpRotationAndRendering) {
    RunLoop::main().reset();
    // Time must not run between adding the animation and reading t0, or the exact comparison at
    // the start would miss 0.5.
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    auto layer = std::make_shared<Layer>();
    qy::VrAnimations::addPopUpAnimation(layer);
    auto a = qy::VrAnimations::animationForKey(layer, qy::VrAnimations::kPopUpKey);
    ASSERT_TRUE(a);
    double t0 = RunLoop::main().now();
    EXPECT_EQ(a->keyPath, "transform");
    EXPECT_DOUBLE_EQ(a->scaleAt(t0), 0.5);
    EXPECT_DOUBLE_EQ(a->scaleAt(t0 + 0.125), 1.2);
    EXPECT_NEAR(a->scaleAt(t0 + 0.225), 0.9, 1e-9);
    EXPECT_DOUBLE_EQ(a->scaleAt(t0 + 1), 1.0);
    EXPECT_FALSE(qy::VrAnimations::animationForKey(std::make_shared<Layer>(), qy::VrAnimations::kPopUpKey));

    auto view = std::make_shared<View>(Rect(0, 0, 100, 50));
    auto m = qy::VrImages::setYRotation(view, 60);
    // the perspective identity turned by 60 degrees: its entry is carried by the turn
    EXPECT_NEAR(m.m[2][3], 0.5 / 800, 1e-12);
    EXPECT_NEAR(m.m[0][3], -std::sqrt(3.0) / 2 / 800, 1e-12);
    EXPECT_NEAR(qy::VrImages::yRotation(0, 800).m[2][3], 1.0 / 800, 1e-12);
    EXPECT_NEAR(m.m[0][0], 0.5, 1e-12);
    // The width is 100 * cos 60 = 50 around an unmoved middle, so the frame spans 25 to 75.
    // Perspective does not enter it: dividing by depth would give a width slightly over 50.
    EXPECT_NEAR(view->frame().width(), 50, 1e-9);
    EXPECT_NEAR(view->frame().midX(), 50, 1e-9);
    // about the left edge the left edge stays put
    qy::VrImages::setYRotation(view, 60, {0, 0.5}, 800);
    // The second turn starts from the upright layout, not from the 25 to 75 frame left by the
    // first, so x comes back to 0.
    EXPECT_NEAR(view->frame().x(), 0, 1e-9);

    layer->frame = Rect(0, 0, 10, 10);
    layer->backgroundColor = Color::green();
    qy::VrImages::addAntialisingTopLeftHack(*layer);
    ASSERT_EQ(layer->sublayers().size(), 1u);
    EXPECT_EQ(layer->sublayers()[0]->frame, Rect(0, 0, 1, 1));
    auto img = qy::VrImages::imageFromLayer(*layer);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), (Size{10, 10}));
    // Sampled well away from the 1 x 1 sublayer in the corner, so the layer's own background is
    // what is read.
    EXPECT_EQ(rgb(*img, 5, 5), 0x00ff00u);
    Layer empty;
    EXPECT_FALSE(qy::VrImages::imageFromLayer(empty));
    RunLoop::main().reset();
}

}  // namespace
