#include <gtest/gtest.h>

#include <memory>

#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/view/View.h"
#include "ui/VrImages.h"
#include "ui/VrReflectionLayer.h"

using namespace platform;
using qy::VrImages;
using qy::VrReflectionLayer;

namespace {

int alphaAt(const Image& img, int x, int y) { return int(img.pixel(x, y) >> 24); }
// Unpremultiplied red, green, blue.
std::array<int, 3> colourAt(const Image& img, int x, int y) {
    uint32_t p = img.pixel(x, y);
    int a = int(p >> 24);
    if (a == 0) return {0, 0, 0};
    return {int((p >> 16) & 0xff) * 255 / a, int((p >> 8) & 0xff) * 255 / a, int(p & 0xff) * 255 / a};
}

// A 40 x 100 picture: red above, green in the middle, its bottom 10 rows blue.
std::shared_ptr<Image> picture() {
    auto ctx = GraphicsContext::createBitmap({40, 100}, false, 1);
    ctx->setFillColor(Color::red());
    ctx->fillRect(Rect(0, 0, 40, 50));
    ctx->setFillColor(Color::green());
    ctx->fillRect(Rect(0, 50, 40, 40));
    ctx->setFillColor(Color::blue());
    ctx->fillRect(Rect(0, 90, 40, 10));
    return ctx->makeImage();
}

TEST(ReflectionTest, SitsUnderItsLayerAndFollowsHeightAndOffset) {
    auto photo = std::make_shared<Layer>();
    photo->name = "photo";
    photo->frame = Rect(5, 10, 60, 100);
    VrReflectionLayer r(photo);
    EXPECT_EQ(r.frame, Rect(5, 111, 60, 40));
    EXPECT_DOUBLE_EQ(r.opacity, 0.4);
    EXPECT_EQ(r.name, "reflectionLayerphoto");
    r.setVerticalOffset(0);
    r.setReflectionHeight(0.2);
    EXPECT_EQ(r.frame, Rect(5, 110, 60, 20));
}

TEST(ReflectionTest, DrawsTheBottomStripUpsideDownFadingAwayFromThePicture) {
    auto root = std::make_shared<Layer>();
    root->frame = Rect(0, 0, 40, 141);
    auto photo = std::make_shared<Layer>();
    photo->frame = Rect(0, 0, 40, 100);
    photo->contents = picture();
    root->addSublayer(photo);
    auto reflection = std::make_shared<VrReflectionLayer>(photo);  // 40 tall at y 101
    root->addSublayer(reflection);

    auto ctx = GraphicsContext::createBitmap({40, 141}, false, 1);
    ctx->renderLayer(*root);
    auto img = ctx->makeImage();
    // the picture itself is untouched
    EXPECT_EQ(colourAt(*img, 20, 10), (std::array<int, 3>{255, 0, 0}));
    // the gap row stays empty
    EXPECT_EQ(alphaAt(*img, 20, 100), 0);
    // right under the picture: its bottom rows (blue), mirrored, at about the layer's 0.4
    auto top = colourAt(*img, 20, 102);
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0] + top[1], 40);
    EXPECT_NEAR(alphaAt(*img, 20, 102), 0.4 * 255, 12);
    // further down: green (the picture's rows above the blue), fading out
    auto lower = colourAt(*img, 20, 120);
    EXPECT_GT(lower[1], 200);
    EXPECT_GT(alphaAt(*img, 20, 110), alphaAt(*img, 20, 125));
    EXPECT_GT(alphaAt(*img, 20, 125), alphaAt(*img, 20, 138));
    EXPECT_LT(alphaAt(*img, 20, 140), 8);
    // the red top half of the picture never shows in a reflection 40 tall
    for (int y = 101; y < 141; ++y) EXPECT_LT(colourAt(*img, 20, y)[0], 40) << "row " << y;
}

TEST(ReflectionTest, ZeroHeightOrAGoneLayerDrawsNothing) {
    auto photo = std::make_shared<Layer>();
    photo->frame = Rect(0, 0, 40, 100);
    photo->contents = picture();
    auto reflection = std::make_shared<VrReflectionLayer>(photo);
    reflection->setReflectionHeight(0);
    EXPECT_EQ(reflection->frame.height(), 0);
    auto ctx = GraphicsContext::createBitmap({40, 100}, false, 1);
    reflection->drawInContext(*ctx);
    auto img = ctx->makeImage();
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 40; x += 7) ASSERT_EQ(img->pixel(x, y), 0u);

    auto orphan = std::make_shared<VrReflectionLayer>(std::make_shared<Layer>());
    orphan->drawInContext(*ctx);  // its layer is already gone
    EXPECT_EQ(ctx->makeImage()->pixel(0, 0), 0u);
}

TEST(ReflectionTest, ViewsKeepTheirOwnReflectionsUnderOneSuperview) {
    auto page = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto left = std::make_shared<View>(Rect(10, 10, 100, 100));
    auto right = std::make_shared<View>(Rect(150, 20, 80, 50));
    page->addSubview(left);
    page->addSubview(right);
    auto rl = VrImages::addReflectionToSuperLayer(left);
    auto rr = VrImages::addReflectionToSuperLayer(right);
    ASSERT_TRUE(rl && rr);
    // placed by the view's frame
    rl->setVerticalOffset(0);
    rl->setReflectionHeight(0.2);
    EXPECT_EQ(rl->frame, Rect(10, 110, 100, 20));
    EXPECT_EQ(rr->frame, Rect(150, 71, 80, 20));
    EXPECT_EQ(page->layer().sublayers().size(), 2u);

    VrImages::clearReflecitonLayer(right);
    ASSERT_EQ(page->layer().sublayers().size(), 1u);
    EXPECT_EQ(page->layer().sublayers()[0], rl);
    VrImages::clearReflecitonLayer(right);  // nothing left of its own
    EXPECT_EQ(page->layer().sublayers().size(), 1u);
    // a view without a superview has nowhere to put one
    EXPECT_FALSE(VrImages::addReflectionToSuperLayer(std::make_shared<View>(Rect(0, 0, 5, 5))));
}

}  // namespace
