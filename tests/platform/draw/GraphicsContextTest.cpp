/*
 * Renders small bitmaps through the drawing context and reads single pixels back to check what was
 * painted. The tests share one path: create a context, set state, draw, take a picture with
 * makeImage(), then sample it with rgbaAt(). Drawing calls take points while samples are pixels,
 * so a context's scale has to be multiplied in when choosing where to look. Contexts are local to
 * their test; the exception is the stack behind beginImageContext(), which outlives a call and has
 * to be popped by a matching end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/draw/GraphicsContext.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/View.h"
#include "tests/platform/draw/PixelHelpers.h"

using namespace platform;
using drawtest::near;
using drawtest::Rgba;
using drawtest::rgbaAt;

namespace {

// A small image whose four quadrants have distinct colours.
std::shared_ptr<Image> quadrants(int w, int h) {
    // At scale 1 a half side is a whole number of pixels only for even sizes, and the callers pass
    // 2, 4 or 40. An odd size would put the colour borders inside a pixel and blend them.
    auto ctx = GraphicsContext::createBitmap({double(w), double(h)}, false, 1);
    ctx->setFillColor(Color::rgba(1, 0, 0));
    ctx->fillRect(Rect(0, 0, w / 2.0, h / 2.0));
    ctx->setFillColor(Color::rgba(0, 1, 0));
    ctx->fillRect(Rect(w / 2.0, 0, w / 2.0, h / 2.0));
    ctx->setFillColor(Color::rgba(0, 0, 1));
    ctx->fillRect(Rect(0, h / 2.0, w / 2.0, h / 2.0));
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(w / 2.0, h / 2.0, w / 2.0, h / 2.0));
    return ctx->makeImage();
}

}  // namespace

TEST(GraphicsContextTest, BitmapContextsHaveTheirPixelSizeAndStartingContents) {
    // The size is given in points: 10x5 at scale 2 makes 20x10 pixels, and size() gives the points
    // back.
    auto ctx = GraphicsContext::createBitmap({10, 5}, false, 2);
    ASSERT_TRUE(ctx);
    auto img = ctx->makeImage();
    EXPECT_EQ(img->pixelWidth(), 20);
    EXPECT_EQ(img->pixelHeight(), 10);
    EXPECT_EQ(img->size(), (Size{10, 5}));
    EXPECT_EQ(rgbaAt(*img, 3, 3).a, 0) << "a transparent context starts clear";

    auto opaque = GraphicsContext::createBitmap({4, 4}, true, 1);
    auto oimg = opaque->makeImage();
    EXPECT_TRUE(oimg->opaque);
    EXPECT_TRUE(near(rgbaAt(*oimg, 1, 1), 0, 0, 0, 255)) << "an opaque context starts black";

    // Points are scaled: a 5-point square covers 10 pixels.
    ctx->setFillColor(Color::rgba(1, 0, 0));
    ctx->fillRect(Rect(0, 0, 5, 5));
    img = ctx->makeImage();
    // At scale 2 the square fills pixels 0 to 9, so (9, 9) is its last pixel and (10, 10) the
    // first one outside.
    EXPECT_TRUE(near(rgbaAt(*img, 9, 9), 255, 0, 0, 255));
    EXPECT_EQ(rgbaAt(*img, 10, 10).a, 0);

    ctx->clearRect(Rect(0, 0, 2, 2));
    img = ctx->makeImage();
    // Pixels 0 to 3 are cleared on both axes. (4, 4) is the first one kept, and (0, 5) shows that
    // the clearing also stops downward, in a column it did touch.
    EXPECT_EQ(rgbaAt(*img, 3, 3).a, 0) << "cleared 2 points = 4 pixels";
    EXPECT_EQ(rgbaAt(*img, 4, 4).a, 255);
    EXPECT_EQ(rgbaAt(*img, 0, 5).a, 255);
}

TEST(GraphicsContextTest, RefusesUnusableSizes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Besides zero, negative and NaN sides there are two kinds of too large: 1e9 at scale 2 gives
    // sides of 2e9, which still fit an int although the byte count at 4 bytes a pixel passes the
    // signed 64-bit range, and 100000x100000 has modest sides but 1e10 pixels.
    struct Case {
        Size size;
        double scale;
    } cases[] = {{{0, 10}, 1}, {{10, 0}, 1}, {{-5, 10}, 1}, {{nan, 10}, 2}, {{1e9, 1e9}, 2}, {{100000, 100000}, 1}};
    for (const auto& c : cases) {
        EXPECT_FALSE(GraphicsContext::createBitmap(c.size, false, c.scale))
            << c.size.width << "x" << c.size.height << "@" << c.scale;
    }
    // The current-context stack stays balanced through a failed begin.
    auto outer = GraphicsContext::beginImageContext({2, 2}, false, 1);
    // A failed begin still takes a place on the stack, with no context in it. That is why
    // current() is null here and why the next end uncovers outer instead of removing it; a caller
    // can therefore pair begin with end without looking at the result.
    EXPECT_FALSE(GraphicsContext::beginImageContext({0, 0}, false, 1));
    EXPECT_FALSE(GraphicsContext::current());
    EXPECT_FALSE(GraphicsContext::imageFromCurrentContext());
    GraphicsContext::endImageContext();
    EXPECT_EQ(GraphicsContext::current(), outer);
    GraphicsContext::endImageContext();
    EXPECT_FALSE(GraphicsContext::current());
    GraphicsContext::endImageContext();  // one too many: harmless
}

TEST(GraphicsContextTest, SaveAndRestoreScopeTransformColourAndClip) {
    auto ctx = GraphicsContext::createBitmap({20, 20}, false, 1);
    ctx->setFillColor(Color::rgba(0, 0, 1));
    // Blue is set before the save, so it is the colour the restore has to bring back for the last
    // fill.
    ctx->saveState();
    ctx->translate(10, 10);
    // The clip is given in the translated coordinates, so it has to follow the translate:
    // (0,0)-(5,5) becomes (10,10)-(15,15) in the bitmap.
    ctx->clipToRect(Rect(0, 0, 5, 5));
    ctx->setFillColor(Color::rgba(1, 0, 0));
    ctx->fillRect(Rect(0, 0, 10, 10));  // clipped to (10,10)-(15,15)
    ctx->restoreState();
    ctx->restoreState();  // unbalanced: ignored
    ctx->fillRect(Rect(0, 0, 4, 4));     // untransformed, blue again
    auto img = ctx->makeImage();
    EXPECT_TRUE(near(rgbaAt(*img, 12, 12), 255, 0, 0, 255));
    // The red fill alone would reach 20, so pixel 16 is clear only because of the clip.
    EXPECT_EQ(rgbaAt(*img, 16, 16).a, 0) << "clip ended at 15";
    EXPECT_TRUE(near(rgbaAt(*img, 1, 1), 0, 0, 255, 255));
}

TEST(GraphicsContextTest, RoundedRectanglesRoundOnlyTheNamedCorners) {
    // The corners value is a set of flags that can be joined with |. The four booleans say which
    // corners must come out cut.
    struct Case {
        unsigned corners;
        bool topLeftRound, topRightRound, bottomRightRound, bottomLeftRound;
    } cases[] = {
        {CornerAll, true, true, true, true},
        {CornerTopLeft, true, false, false, false},
        {CornerTopRight | CornerBottomLeft, false, true, false, true},
        {CornerBottomRight, false, false, true, false},
    };
    for (const auto& c : cases) {
        auto ctx = GraphicsContext::createBitmap({40, 40}, false, 1);
        // With radius 12 the arc's centre is (12, 12). The middle of pixel (0, 0) is about 16.3
        // away from it, so a rounded corner leaves that pixel clear, while a square corner fills
        // it.
        ctx->clipToRoundedRect(Rect(0, 0, 40, 40), 12, c.corners);
        ctx->setFillColor(Color::rgba(0, 0.5, 0));
        ctx->fillRect(Rect(0, 0, 40, 40));
        auto img = ctx->makeImage();
        // An edge pixel may be partly covered, so half alpha is taken as the line between shown
        // and not shown.
        auto shown = [&](int x, int y) { return rgbaAt(*img, x, y).a > 128; };
        EXPECT_EQ(!shown(0, 0), c.topLeftRound) << "corners " << c.corners;
        EXPECT_EQ(!shown(39, 0), c.topRightRound) << "corners " << c.corners;
        EXPECT_EQ(!shown(39, 39), c.bottomRightRound) << "corners " << c.corners;
        EXPECT_EQ(!shown(0, 39), c.bottomLeftRound) << "corners " << c.corners;
        EXPECT_TRUE(shown(20, 20));
        // The top edge is straight from x=12 to x=28 even with all corners rounded, so x=20 has to
        // stay filled.
        EXPECT_TRUE(shown(20, 0)) << "edges stay";
    }
    // A radius beyond half the side is clamped: a 10x10 rect with radius 50 is a circle.
    auto ctx = GraphicsContext::createBitmap({10, 10}, false, 4);
    // At scale 4 the clamped radius of 5 points is a circle of radius 20 around pixel (20, 20).
    // Pixel (1, 1) is about 26 from the centre and stays clear; (20, 1) is under 19 away and is
    // filled.
    ctx->setFillColor(Color::black());
    ctx->beginPath();
    ctx->addRoundedRect(Rect(0, 0, 10, 10), 50);
    ctx->fillPath();
    auto img = ctx->makeImage();
    EXPECT_EQ(rgbaAt(*img, 1, 1).a, 0);
    EXPECT_EQ(rgbaAt(*img, 20, 20).a, 255);
    EXPECT_EQ(rgbaAt(*img, 20, 1).a, 255);
}

TEST(GraphicsContextTest, DrawsImagesStretchedAndInNineParts) {
    auto src = quadrants(4, 4);  // 2x2 blocks of red, green / blue, white
    auto ctx = GraphicsContext::createBitmap({40, 20}, false, 1);
    // Without smoothing each source pixel becomes a hard block, so the samples show plain colours
    // and not blends of neighbours.
    ctx->setInterpolationQuality(InterpolationQuality::None);
    ctx->drawImage(*src, Rect(0, 0, 40, 20));
    auto img = ctx->makeImage();
    // Each 2x2 block of the source grows to 20x10 pixels, and the four samples lie well inside
    // their blocks.
    EXPECT_TRUE(near(rgbaAt(*img, 5, 5), 255, 0, 0, 255));
    EXPECT_TRUE(near(rgbaAt(*img, 35, 5), 0, 255, 0, 255));
    EXPECT_TRUE(near(rgbaAt(*img, 5, 15), 0, 0, 255, 255));
    EXPECT_TRUE(near(rgbaAt(*img, 35, 15), 255, 255, 255, 255));

    // Caps of 1 point keep their size: the corners stay one pixel, the middle stretches.
    auto nine = src->stretchable(EdgeInsets{1, 1, 1, 1});
    ASSERT_TRUE(nine->isStretchable());
    EXPECT_FALSE(src->isStretchable()) << "the original is not changed";
    auto ctx2 = GraphicsContext::createBitmap({40, 20}, false, 1);
    ctx2->setInterpolationQuality(InterpolationQuality::None);
    ctx2->drawImage(*nine, Rect(0, 0, 40, 20));
    auto img2 = ctx2->makeImage();
    // The four outermost pixels come from the caps, so each shows the colour of its own corner.
    EXPECT_TRUE(near(rgbaAt(*img2, 0, 0), 255, 0, 0, 255));
    EXPECT_TRUE(near(rgbaAt(*img2, 39, 0), 0, 255, 0, 255));
    EXPECT_TRUE(near(rgbaAt(*img2, 0, 19), 0, 0, 255, 255));
    EXPECT_TRUE(near(rgbaAt(*img2, 39, 19), 255, 255, 255, 255));
    // Stretched: the middle row/column comes from the source's 1..2 pixels.
    EXPECT_TRUE(near(rgbaAt(*img2, 1, 1), 255, 0, 0, 255));
    // The middle covers columns 1 to 38 and rows 1 to 18, so (38, 18) is its last pixel. It is
    // taken from source pixel (2, 2), which is white, as (1, 1) is taken from the red one.
    EXPECT_TRUE(near(rgbaAt(*img2, 38, 18), 255, 255, 255, 255));

    // The platform's cap widths: the pixel after the cap stretches.
    auto capped = Image::create(10, 6, 1)->stretchable(4, 2);
    EXPECT_EQ(capped->capInsets, (EdgeInsets{2, 4, 3, 5}));
    // Caps of zero mean no caps at all, and the picture is stretched as a whole.
    auto wide = Image::create(10, 6, 1)->stretchable(0, 0);
    EXPECT_FALSE(wide->isStretchable());
}

// A picture drawn smaller than it is is drawn from a copy at the drawn size, made once: the
// colours land where a direct draw puts them, at every scale and on one side only too.
TEST(GraphicsContextTest, PicturesDrawnSmallerUseACopyAtTheDrawnSize) {
    auto src = quadrants(40, 40);
    // The copy's size is the target times the scale: 10 points at scale 2 need a copy of 20
    // pixels. The last case shrinks the height only.
    struct Case {
        double scale;
        Rect target;
        int copyW, copyH;  // the copy's pixels
    } cases[] = {{1, Rect(0, 0, 10, 10), 10, 10}, {2, Rect(0, 0, 10, 10), 20, 20}, {1, Rect(0, 0, 40, 10), 40, 10}};
    for (const auto& c : cases) {
        auto ctx = GraphicsContext::createBitmap({40, 40}, false, c.scale);
        // The second draw meets the copy kept by the first. The picture is opaque, so both have to
        // leave the same pixels.
        for (int i = 0; i < 2; ++i) ctx->drawImage(*src, c.target);
        auto img = ctx->makeImage();
        const double s = c.scale, w = c.target.width(), h = c.target.height();
        // The samples sit at one and three quarters of the target, the middles of the quadrants.
        // For 10 points at scale 2 these are pixels 5 and 15.
        EXPECT_TRUE(near(rgbaAt(*img, int(w * s / 4), int(h * s / 4)), 255, 0, 0, 255)) << c.copyW;
        EXPECT_TRUE(near(rgbaAt(*img, int(w * s * 3 / 4), int(h * s / 4)), 0, 255, 0, 255)) << c.copyW;
        EXPECT_TRUE(near(rgbaAt(*img, int(w * s / 4), int(h * s * 3 / 4)), 0, 0, 255, 255)) << c.copyW;
        EXPECT_TRUE(near(rgbaAt(*img, int(w * s * 3 / 4), int(h * s * 3 / 4)), 255, 255, 255, 255)) << c.copyW;
        EXPECT_TRUE(near(rgbaAt(*img, int(w * s) + 1, int(h * s) + 1), 0, 0, 0, 0)) << "nothing beyond the target";
        auto copy = src->scaledDown(c.copyW, c.copyH);
        ASSERT_TRUE(copy);
        // Comparing the pointers shows that the size is kept: equal pixels in a newly made copy
        // would not pass.
        EXPECT_EQ(copy, src->scaledDown(c.copyW, c.copyH));
        EXPECT_EQ(copy->pixelWidth(), c.copyW);
        EXPECT_EQ(copy->pixelHeight(), c.copyH);
    }
    // Drawn again at a kept size, the copy is drawn, not the picture (whose pixels must not
    // change once drawn scaled: changed here only to tell the two apart).
    auto changing = quadrants(40, 40);
    auto before = GraphicsContext::createBitmap({10, 10}, false, 1);
    before->drawImage(*changing, Rect(0, 0, 10, 10));
    // The source is now fully transparent, so the red found below can only come from the copy kept
    // by the first draw.
    std::fill(changing->pixels().begin(), changing->pixels().end(), 0u);
    auto after = GraphicsContext::createBitmap({10, 10}, false, 1);
    after->drawImage(*changing, Rect(0, 0, 10, 10));
    EXPECT_TRUE(near(rgbaAt(*after->makeImage(), 2, 2), 255, 0, 0, 255));

    EXPECT_FALSE(src->scaledDown(40, 40)) << "its own size is no copy";
    EXPECT_FALSE(src->scaledDown(41, 20)) << "never larger";
    EXPECT_FALSE(src->scaledDown(0, 20));

    // Only the last few sizes are kept: an older one is made again.
    auto first = src->scaledDown(5, 5);
    // Asks for as many other sizes as are kept, which pushes the 5x5 one out.
    for (int n = 6; n < 6 + int(Image::kScaledSizesKept); ++n) src->scaledDown(n, n);
    EXPECT_NE(first, src->scaledDown(5, 5));

    // A copy of the picture has pixels of its own to change: it starts without copies.
    auto other = src->copy();
    other->pixels()[0] = 0;
    // This compares pointers and not pixels: the two pictures must not share their kept copies.
    EXPECT_NE(other->scaledDown(10, 10), src->scaledDown(10, 10));

    // Turned, the picture is drawn from its own pixels still, in the right place.
    auto turned = GraphicsContext::createBitmap({40, 40}, false, 1);
    turned->translate(20, 20);
    // After the move and the half turn, a point (x, y) lands at (20 - x, 20 - y). Pixel (3, 3)
    // therefore shows the picture's far corner, which is white, and (16, 16) its red start.
    turned->rotate(M_PI);
    turned->drawImage(*src, Rect(0, 0, 20, 20));  // upside down into the top-left quarter
    auto img = turned->makeImage();
    EXPECT_TRUE(near(rgbaAt(*img, 3, 3), 255, 255, 255, 255));
    EXPECT_TRUE(near(rgbaAt(*img, 16, 16), 255, 0, 0, 255));
}

TEST(GraphicsContextTest, TilesPatternColours) {
    // At this size each quadrant is one pixel, so a tile shifted by a single pixel would already
    // give wrong colours.
    auto tile = quadrants(2, 2);
    auto ctx = GraphicsContext::createBitmap({8, 8}, false, 1);
    ctx->fillRectWithColor(Rect(0, 0, 8, 8), Color::patternImage(tile));
    auto img = ctx->makeImage();
    // Every 2x2 block repeats the tile.
    for (int y = 0; y < 8; y += 2) {
        for (int x = 0; x < 8; x += 2) {
            EXPECT_TRUE(near(rgbaAt(*img, x, y), 255, 0, 0, 255)) << x << "," << y;
            EXPECT_TRUE(near(rgbaAt(*img, x + 1, y + 1), 255, 255, 255, 255)) << x << "," << y;
        }
    }
}

TEST(GraphicsContextTest, LinearGradientsAndTheirExtends) {
    // Grey-scale, no alpha: a mask made as the reflection makes it.
    auto gray = GraphicsContext::createGray(1, 10);
    ASSERT_TRUE(gray && gray->isGray());
    // Rows are 0.5 off the gradient's start at their middles: row 0 lies at about 0.05, or 13 of
    // 255, and row 9 at about 0.95, or 242. The limits of 30 and 225 below leave room for
    // rounding.
    gray->drawLinearGradient({Color::black(), Color::white()}, {0, 1}, {0, 0}, {0, 10}, false, true);
    auto g = gray->makeImage();
    EXPECT_TRUE(g->grayscale);
    EXPECT_TRUE(g->opaque);
    // Starts below 0 so that a first row of pure black still counts as brighter.
    int prev = -1;
    for (int y = 0; y < 10; ++y) {
        Rgba c = rgbaAt(*g, 0, y);
        EXPECT_EQ(c.a, 255);
        EXPECT_EQ(c.r, c.g);
        EXPECT_GT(c.r, prev) << "brightens downward at row " << y;
        prev = c.r;
    }
    EXPECT_LT(rgbaAt(*g, 0, 0).r, 30);
    EXPECT_GT(rgbaAt(*g, 0, 9).r, 225);

    // Extends: which side of a gradient from x=4 to x=6 gets painted.
    struct Case {
        // The first two fields are the extend flags passed to the draw; the last two are the sides
        // expected to be painted.
        bool before, after;
        bool leftPainted, rightPainted;
    } cases[] = {{false, false, false, false}, {true, false, true, false}, {false, true, false, true}, {true, true, true, true}};
    for (const auto& c : cases) {
        auto ctx = GraphicsContext::createBitmap({10, 2}, false, 1);
        ctx->drawLinearGradient({Color::red(), Color::blue()}, {}, {4, 0}, {6, 0}, c.before, c.after);
        auto img = ctx->makeImage();
        // Columns 1 and 8 lie outside the 4 to 6 span, so nothing but an extend can paint them,
        // and each takes the colour of its nearer end.
        Rgba left = rgbaAt(*img, 1, 1), right = rgbaAt(*img, 8, 1);
        EXPECT_EQ(left.a > 0, c.leftPainted) << c.before << c.after;
        EXPECT_EQ(right.a > 0, c.rightPainted) << c.before << c.after;
        if (c.leftPainted) {
            EXPECT_TRUE(near(left, 255, 0, 0, 255)) << left;
        }
        if (c.rightPainted) {
            EXPECT_TRUE(near(right, 0, 0, 255, 255)) << right;
        }
    }
}

TEST(GraphicsContextTest, ClipsToAnImageMaskByBrightnessOrAlpha) {
    // A grey mask: black on the left half, white on the right.
    auto maskCtx = GraphicsContext::createGray(2, 1);
    maskCtx->setFillColor(Color::white());
    maskCtx->fillRect(Rect(1, 0, 1, 1));
    auto greyMask = maskCtx->makeImage();

    // An alpha mask: opaque on the left, clear on the right (the other way round).
    auto alphaCtx = GraphicsContext::createBitmap({2, 1}, false, 1);
    // Black on purpose: read by brightness, this mask would hide both halves, so the left one
    // shows only if alpha is used.
    alphaCtx->setFillColor(Color::black());
    alphaCtx->fillRect(Rect(0, 0, 1, 1));
    auto alphaMask = alphaCtx->makeImage();

    struct Case {
        std::shared_ptr<Image> mask;
        bool leftShown, rightShown;
    } cases[] = {{greyMask, false, true}, {alphaMask, true, false}};
    for (const auto& c : cases) {
        auto ctx = GraphicsContext::createBitmap({20, 10}, false, 1);
        ctx->saveState();
        // The 2x1 mask is stretched over 20x10, one mask pixel to each half. The samples at 2 and
        // 17 keep away from the middle, where the halves may blend.
        ctx->clipToMask(Rect(0, 0, 20, 10), *c.mask);
        ctx->setFillColor(Color::rgba(0, 0, 1));
        ctx->fillRect(Rect(0, 0, 20, 10));
        ctx->restoreState();
        // After the restore the mask no longer applies.
        ctx->setFillColor(Color::rgba(1, 0, 0));
        // This band covers both halves below row 8, so red on both sides at row 9 proves that the
        // clip went with the restore. The mask samples are taken at row 2, above it.
        ctx->fillRect(Rect(0, 8, 20, 2));
        auto img = ctx->makeImage();
        EXPECT_EQ(rgbaAt(*img, 2, 2).a > 200, c.leftShown) << (c.mask == greyMask ? "grey" : "alpha");
        EXPECT_EQ(rgbaAt(*img, 17, 2).a > 200, c.rightShown) << (c.mask == greyMask ? "grey" : "alpha");
        EXPECT_TRUE(near(rgbaAt(*img, 2, 9), 255, 0, 0, 255));
        EXPECT_TRUE(near(rgbaAt(*img, 17, 9), 255, 0, 0, 255));
    }

    // An empty mask shows nothing; a mask left open is closed by the context.
    auto ctx = GraphicsContext::createBitmap({4, 4}, false, 1);
    ctx->saveState();
    // A mask without pixels must block everything; treating it as no clip would let the fill
    // through.
    ctx->clipToMask(Rect(0, 0, 4, 4), Image(0, 0, 1));
    ctx->fillRect(Rect(0, 0, 4, 4));
    ctx->restoreState();
    EXPECT_EQ(rgbaAt(*ctx->makeImage(), 1, 1).a, 0);
    // No save or restore goes with this clip, so it is still in force when the context is
    // destroyed at the end of the test.
    ctx->clipToMask(Rect(0, 0, 4, 4), *alphaMask);
}

TEST(GraphicsContextTest, ShadowsFallOffsetAndBlurred) {
    auto ctx = GraphicsContext::createBitmap({40, 40}, false, 1);
    // With no blur the shadow is an exact copy moved by 6: the square covers 5 to 15 and its
    // shadow 11 to 21. Pixel (19, 19) is therefore in the shadow alone.
    ctx->setShadow({6, 6}, 0, Color::black().withAlpha(1));
    ctx->setFillColor(Color::rgba(1, 0, 0));
    ctx->fillRect(Rect(5, 5, 10, 10));
    auto img = ctx->makeImage();
    EXPECT_TRUE(near(rgbaAt(*img, 8, 8), 255, 0, 0, 255)) << "the shape sits on its shadow";
    EXPECT_TRUE(near(rgbaAt(*img, 19, 19), 0, 0, 0, 255)) << "the shadow, offset down-right";
    EXPECT_EQ(rgbaAt(*img, 2, 2).a, 0);

    // A blurred shadow fades out past the shape's edge; clearing it stops shadows.
    auto soft = GraphicsContext::createBitmap({40, 40}, false, 1);
    soft->setShadow({0, 0}, 8, Color::black());
    soft->setFillColor(Color::white());
    soft->fillRect(Rect(15, 15, 10, 10));
    auto simg = soft->makeImage();
    // The square starts at x=15, so columns 13 and 10 are both outside it, one close to the edge
    // and one farther away. Only their order is checked, not the exact fall-off.
    int nearEdge = rgbaAt(*simg, 13, 20).a, farther = rgbaAt(*simg, 10, 20).a;
    EXPECT_GT(nearEdge, 0);
    EXPECT_GT(nearEdge, farther);
    soft->clearShadow();
    soft->fillRect(Rect(0, 0, 4, 4));
    // Two pixels past the new square, where a shadow with the same blur could still reach.
    EXPECT_EQ(rgbaAt(*soft->makeImage(), 6, 2).a, 0);
}

TEST(GraphicsContextTest, TransparencyLayersComposeOnceWithTheAlpha) {
    // Two overlapping opaque squares at alpha 0.5: separately the overlap is denser; in a
    // transparency layer the group is put down once, so the overlap matches the rest.
    auto draw = [](bool layer) {
        auto ctx = GraphicsContext::createBitmap({30, 10}, false, 1);
        // Set before the layer begins, so that it applies to the finished group. If the fills
        // inside took it as well, a single square would come out near 0.25 and not 0.5.
        ctx->setAlpha(0.5);
        if (layer) ctx->beginTransparencyLayer();
        ctx->setFillColor(Color::black());
        ctx->fillRect(Rect(0, 0, 20, 10));
        ctx->fillRect(Rect(10, 0, 20, 10));
        if (layer) ctx->endTransparencyLayer();
        return ctx->makeImage();
    };
    auto separate = draw(false), grouped = draw(true);
    EXPECT_NEAR(rgbaAt(*separate, 5, 5).a, 128, 3);
    // Laid down twice, the alpha is 0.5 + 0.5 * 0.5 = 0.75, or 191 of 255.
    EXPECT_NEAR(rgbaAt(*separate, 15, 5).a, 191, 3);
    EXPECT_NEAR(rgbaAt(*grouped, 5, 5).a, 128, 3);
    // Columns 5, 15 and 25 are covered by the first square, by both, and by the second. In the
    // group all three have to match.
    EXPECT_NEAR(rgbaAt(*grouped, 15, 5).a, 128, 3);
    EXPECT_NEAR(rgbaAt(*grouped, 25, 5).a, 128, 3);
}

TEST(GraphicsContextTest, TextIsDrawnWhereTextMetricsMeasuresIt) {
    const std::string text = "晴屿畅途 Bus 12";
    Font font = Font::system(17);
    Size measured = TextMetrics::measure(text, font, {0, 0});
    // A measured width of zero would make the box check below meaningless, so the test stops here.
    ASSERT_GT(measured.width, 0);
    auto ctx = GraphicsContext::createBitmap({200, 40}, false, 2);
    Size drawn = ctx->drawText(text, Point{10, 5}, font, Color::black());
    EXPECT_NEAR(drawn.width, measured.width, 0.5);
    EXPECT_NEAR(drawn.height, measured.height, 0.5);
    auto img = ctx->makeImage();
    // Ink lies inside the measured box and nowhere else.
    int inside = 0, outside = 0;
    for (int y = 0; y < img->pixelHeight(); ++y) {
        for (int x = 0; x < img->pixelWidth(); ++x) {
            if (rgbaAt(*img, x, y).a == 0) continue;
            double px = x / 2.0, py = y / 2.0;
            // Pixels are halved into points because the scale is 2. The text starts at (10, 5),
            // and one point of slack on each side allows for soft edges that spill over the
            // measured box.
            bool in = px >= 9 && px <= 11 + measured.width && py >= 4 && py <= 6 + measured.height;
            (in ? inside : outside)++;
        }
    }
    // Without this count a drawing with no ink at all would pass the outside check.
    EXPECT_GT(inside, 100) << "Chinese glyphs were drawn";
    EXPECT_EQ(outside, 0);

    // Centred in a rect: the ink's middle is the rect's middle.
    auto c2 = GraphicsContext::createBitmap({200, 30}, false, 1);
    c2->drawText("中心", Rect(0, 0, 200, 30), font, Color::black(), TextAlignment::Center, LineBreakMode::TruncateTail, 1);
    auto i2 = c2->makeImage();
    // The starting values lie beyond both ends of the 200 columns, so the first inked pixel
    // replaces both. If there is no ink maxX stays -1, which the assert catches.
    int minX = 1000, maxX = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (rgbaAt(*i2, x, y).a > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    // The tolerance covers the blank space glyphs may have at their sides, which need not be equal
    // left and right.
    EXPECT_NEAR((minX + maxX) / 2.0, 100, 3);
}

TEST(GraphicsContextTest, RendersALayerTreeWithBorderRadiusAndSublayers) {
    auto root = std::make_shared<Layer>();
    root->frame = Rect(0, 0, 40, 40);
    root->backgroundColor = Color::white();
    root->borderWidth = 2;
    root->borderColor = Color::rgba(1, 0, 0);
    root->cornerRadius = 10;
    root->masksToBounds = true;
    auto sub = std::make_shared<Layer>();
    sub->frame = Rect(20, 20, 30, 30);  // runs past the root: cut by masksToBounds
    sub->backgroundColor = Color::rgba(0, 0, 1);
    root->addSublayer(sub);
    auto hidden = std::make_shared<Layer>();
    // It covers the whole root, so if it were drawn the green would show in the background sample
    // at (10, 10).
    hidden->frame = Rect(0, 0, 40, 40);
    hidden->backgroundColor = Color::rgba(0, 1, 0);
    hidden->hidden = true;
    root->addSublayer(hidden);

    auto ctx = GraphicsContext::createBitmap({60, 60}, false, 1);
    ctx->renderLayer(*root);
    auto img = ctx->makeImage();
    EXPECT_EQ(rgbaAt(*img, 0, 0).a, 0) << "rounded corner";
    EXPECT_TRUE(near(rgbaAt(*img, 20, 0), 255, 0, 0, 255)) << "border on the top edge";
    EXPECT_TRUE(near(rgbaAt(*img, 20, 1), 255, 0, 0, 255)) << "border is 2 wide";
    EXPECT_TRUE(near(rgbaAt(*img, 10, 10), 255, 255, 255, 255)) << "background; the hidden sublayer is not drawn";
    EXPECT_TRUE(near(rgbaAt(*img, 30, 30), 0, 0, 255, 255)) << "sublayer at its frame";
    // The sublayer reaches to 50, so (45, 45) is inside its frame but past the root's edge at 40.
    EXPECT_EQ(rgbaAt(*img, 45, 45).a, 0) << "sublayer cut at the bounds";
    // This pixel belongs both to the right border, columns 38 and 39, and to the blue sublayer.
    // Red shows that the border goes on last.
    EXPECT_TRUE(near(rgbaAt(*img, 38, 25), 255, 0, 0, 255)) << "border drawn over sublayers";

    // A gradient layer and an opacity.
    auto grad = std::make_shared<Layer>();
    grad->frame = Rect(0, 0, 10, 10);
    grad->isGradient = true;
    grad->gradientColors = {Color::black(), Color::white()};
    // On a height of 10 the colours change between y=2 and y=8, so row 1 is still the first colour
    // and row 9 already the last.
    grad->gradientLocations = {0.2, 0.8};
    grad->opacity = 0.5;
    auto c2 = GraphicsContext::createBitmap({10, 10}, false, 1);
    c2->renderLayer(*grad);
    auto g = c2->makeImage();
    EXPECT_NEAR(rgbaAt(*g, 5, 0).a, 128, 3);
    EXPECT_LT(rgbaAt(*g, 5, 1).r, 20) << "before the first location: the first colour";
    // The layer is half transparent, so a value above 235 also shows that rgbaAt() gives the
    // colour with the alpha divided out; premultiplied it could not pass about 128.
    EXPECT_GT(rgbaAt(*g, 5, 9).r, 235);
}

namespace {
// A layer that supplies its own content through LayerContentDrawing. It paints a small green
// square at its own origin and counts the calls, so the test sees both that it was asked and how
// often.
struct CountingLayer : Layer, LayerContentDrawing {
    int draws = 0;
    void drawInContext(GraphicsContext& ctx) override {
        ++draws;
        ctx.setFillColor(Color::rgba(0, 1, 0));
        ctx.fillRect(Rect(0, 0, 2, 2));
    }
};
}  // namespace

TEST(GraphicsContextTest, LayersThatDrawThemselvesAreAsked) {
    auto layer = std::make_shared<CountingLayer>();
    layer->frame = Rect(0, 0, 4, 4);
    auto ctx = GraphicsContext::createBitmap({4, 4}, false, 1);
    // The shift moves the layer's origin to pixel (1, 1). Pixel (0, 0) staying clear shows that
    // the layer draws under the context's transform.
    ctx->translate(1, 1);
    ctx->renderLayer(*layer);
    EXPECT_EQ(layer->draws, 1);
    auto img = ctx->makeImage();
    EXPECT_TRUE(near(rgbaAt(*img, 1, 1), 0, 255, 0, 255));
    EXPECT_EQ(rgbaAt(*img, 0, 0).a, 0);
}
