/*
 * Draws small view trees through ScreenRenderer and checks the resulting pixels. The fixture gives
 * each test a white key window of 320 by 568 points; a test adds views, takes a shot, then reads
 * single colours or the extent of the ink, giving positions in points that are converted by the
 * image's scale. A change to a view shows in the next shot, not in one already taken. The key
 * window, device profile, status bar setting, bundle root and decode switch are shared by the
 * process, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/Driver.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextField.h"
#include "platform/view/Window.h"
#include "tests/platform/draw/PixelHelpers.h"

using namespace platform;
using drawtest::near;
using drawtest::Rgba;
using drawtest::rgbaAt;

namespace {

class ScreenRendererTest : public ::testing::Test {
protected:
    // The label test also calls this in the middle of its loop to get an empty window, so it must
    // work when run again.
    void SetUp() override {
        DeviceProfile::reset();
        Window::resetKeyWindow();
        // With the status bar hidden, the top of the screen belongs to the test's own views.
        Application::shared().setStatusBarHidden(true);
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        window->setBackgroundColor(Color::white());
        // The renderer draws the key window, so there is nothing to shoot before this call.
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        Window::resetKeyWindow();
        Application::shared().setStatusBarHidden(false);
        DeviceProfile::reset();
    }

    std::shared_ptr<Image> shot() {
        auto img = ScreenRenderer::renderKeyWindow();
        // EXPECT is used because ASSERT needs a function that returns void. A null image is
        // reported here and still handed to the caller.
        EXPECT_TRUE(img);
        return img;
    }
    // The colour at a point of the screen (in points) of a scale-2 shot.
    static Rgba at(const Image& img, double x, double y) {
        // The product is cut to a whole pixel: at scale 2 the point (70, 41) reads pixel (140,
        // 82), the upper left of the four pixels in that point.
        return rgbaAt(img, int(x * img.scale()), int(y * img.scale()));
    }
    // Bounding box of pixels that differ from white, in points, inside r.
    static Rect inkBox(const Image& img, Rect r) {
        double s = img.scale();
        // Start values that the first ink pixel replaces; x1 still at -1 after the loops means the
        // area is blank.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = int(r.minY() * s); y < int(r.maxY() * s); ++y)
            for (int x = int(r.minX() * s); x < int(r.maxX() * s); ++x) {
                Rgba c = rgbaAt(img, x, y);
                // Anything above 245 in all three channels counts as white, so the faintest edge
                // pixels do not widen the box.
                if (c.r > 245 && c.g > 245 && c.b > 245) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (x1 < 0) return Rect();
        // Pixels 20 to 619 at scale 2 give x 10 and width 300. The added one counts the last pixel
        // in.
        return Rect(x0 / s, y0 / s, (x1 - x0 + 1) / s, (y1 - y0 + 1) / s);
    }

    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(ScreenRendererTest, OutputHasTheScreensPixelSize) {
    struct Case {
        // Points, scale and system version: 320x568@2 means 640 by 1136 pixels.
        const char* device;
        int w, h;
    } cases[] = {{"320x568@2,8.4", 640, 1136}, {"320x480@2,7.1", 640, 960}, {"320x480@1,6.1", 320, 480}};
    for (const auto& c : cases) {
        auto d = DeviceProfile::parse(c.device);
        ASSERT_TRUE(d) << c.device;
        // The window stays 568 points high in every row, so the shorter results show that the size
        // comes from the profile and not from the window.
        DeviceProfile::setCurrent(*d);
        auto img = shot();
        ASSERT_TRUE(img) << c.device;
        EXPECT_EQ(img->pixelWidth(), c.w) << c.device;
        EXPECT_EQ(img->pixelHeight(), c.h) << c.device;
    }
    Window::resetKeyWindow();
    // Called directly because shot() would report the expected null as a failure.
    EXPECT_FALSE(ScreenRenderer::renderKeyWindow()) << "no key window, no screen";
}

// Shots draw into one kept bitmap: each starts as a new one would (black under a clear
// window, no clip or transform left over), and a shot taken earlier keeps its own pixels.
TEST_F(ScreenRendererTest, EachShotStartsAfreshAndKeepsItsPixels) {
    // A clear window adds no colour of its own, so what the bitmap held before drawing stays
    // visible.
    window->setBackgroundColor(Color::clear());
    auto red = std::make_shared<View>(Rect(0, 0, 50, 50));
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    // The clip and the rounded corner set up drawing state that must not reach the second shot.
    red->setClipsToBounds(true);
    red->layer().cornerRadius = 10;
    window->addSubview(red);
    auto first = shot();
    EXPECT_TRUE(near(at(*first, 25, 25), 255, 0, 0, 255));

    red->removeFromSuperview();
    // Lies wholly outside the red view's area of 0 to 50, so a clip left over from the first shot
    // would hide it.
    auto blue = std::make_shared<View>(Rect(100, 100, 50, 50));
    blue->setBackgroundColor(Color::rgba(0, 0, 1));
    window->addSubview(blue);
    auto second = shot();
    EXPECT_TRUE(near(at(*second, 25, 25), 0, 0, 0, 255)) << at(*second, 25, 25);
    EXPECT_TRUE(near(at(*second, 125, 125), 0, 0, 255, 255)) << "drawn where it is, unclipped";
    // Read after the second shot was drawn, so an image sharing the kept bitmap's pixels would
    // show black here.
    EXPECT_TRUE(near(at(*first, 25, 25), 255, 0, 0, 255)) << "the first shot is not drawn over";
    EXPECT_TRUE(near(at(*first, 125, 125), 0, 0, 0, 255));
}

TEST_F(ScreenRendererTest, BordersCornersClippingAndHiddenViews) {
    // A rounded, clipping card with a red border; a blue child runs over its corner.
    auto card = make<View>(Rect(20, 40, 100, 100));
    card->setBackgroundColor(Color::rgba(0, 1, 0));
    card->layer().borderWidth = 3;
    card->layer().borderColor = Color::rgba(1, 0, 0);
    card->layer().cornerRadius = 20;
    card->setClipsToBounds(true);
    // The frame is in the card's coordinates. On the screen the child covers x 70 to 150 and y 90
    // to 170, past the card's right and bottom edges at 120 and 140.
    auto child = make<View>(Rect(50, 50, 80, 80));
    child->setBackgroundColor(Color::rgba(0, 0, 1));
    card->addSubview(child);
    window->addSubview(card);
    // A hidden view and a fully transparent one, both black, over the white window.
    auto hidden = make<View>(Rect(150, 40, 50, 50));
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto clearView = make<View>(Rect(210, 40, 50, 50));
    clearView->setBackgroundColor(Color::black());
    clearView->setAlpha(0);
    window->addSubview(clearView);
    // A hidden parent hides its children too.
    auto parent = make<View>(Rect(150, 100, 50, 50));
    parent->setHidden(true);
    // Not hidden itself, so only its parent's flag keeps it off the screen.
    auto inner = make<View>(Rect(0, 0, 50, 50));
    inner->setBackgroundColor(Color::black());
    parent->addSubview(inner);
    window->addSubview(parent);

    auto img = shot();
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(at(*img, 70, 41), 255, 0, 0, 255)) << "top border " << at(*img, 70, 41);
    EXPECT_TRUE(near(at(*img, 70, 60), 0, 255, 0, 255)) << "card inside the border";
    // The corner's circle has its centre at (40, 60) and radius 20. This point is about 27 away,
    // outside the curve though inside the frame.
    EXPECT_TRUE(near(at(*img, 21, 41), 255, 255, 255, 255)) << "outside the rounded corner: window shows";
    EXPECT_TRUE(near(at(*img, 100, 100), 0, 0, 255, 255)) << "child inside the card";
    // About 24 from the centre of the lower right corner at (100, 120), so the radius of 20 cuts
    // it off. A plain rectangular clip would leave it blue.
    EXPECT_TRUE(near(at(*img, 117, 137), 255, 255, 255, 255)) << "child cut at the card's rounded corner";
    EXPECT_TRUE(near(at(*img, 125, 125), 255, 255, 255, 255)) << "child cut at the card's edge";
    // The border covers x 117 to 120, where the child lies too, so it has to be drawn after the
    // subviews.
    EXPECT_TRUE(near(at(*img, 119, 100), 255, 0, 0, 255)) << "border lies over the child";
    // The centres of the hidden view, the transparent one and the child of the hidden parent.
    for (Point p : {Point{175, 65}, Point{235, 65}, Point{175, 125}})
        EXPECT_TRUE(near(at(*img, p.x, p.y), 255, 255, 255, 255)) << "not drawn at " << p.x << "," << p.y;

    // Without clipping the child spills over the card.
    card->setClipsToBounds(false);
    img = shot();
    // The same point was white while the card clipped.
    EXPECT_TRUE(near(at(*img, 125, 125), 0, 0, 255, 255));
}

TEST_F(ScreenRendererTest, AlphaTransformsAndScrollOffsets) {
    auto half = make<View>(Rect(0, 40, 100, 40));
    half->setBackgroundColor(Color::black());
    half->setAlpha(0.5);
    window->addSubview(half);
    // Moved by its transform: drawn 100 points right of its frame's origin.
    auto moved = make<View>(Rect(0, 100, 40, 40));
    moved->setBackgroundColor(Color::rgba(1, 0, 0));
    moved->setTransform(Transform::translation(100, 0));
    window->addSubview(moved);
    // A scroll view scrolled by 50: its content at y 60 shows at y 10 of the scroll view.
    auto scroll = make<ScrollView>(Rect(0, 200, 320, 100));
    // Content taller than the 100-point view gives it room to scroll.
    scroll->setContentSize({320, 400});
    scroll->setClipsToBounds(true);
    auto content = make<View>(Rect(0, 60, 320, 20));
    content->setBackgroundColor(Color::rgba(0, 0, 1));
    scroll->addSubview(content);
    // The content's top moves to 200 + 60 - 50 = 210 on the screen, so y 215 is blue. Without the
    // offset it would cover 260 to 280, which is why 265 is checked for white.
    scroll->setContentOffset({0, 50});
    window->addSubview(scroll);

    auto img = shot();
    ASSERT_TRUE(img);
    Rgba grey = at(*img, 50, 60);
    // Black at half strength over white gives 127.5, within the tolerance of 128.
    EXPECT_NEAR(grey.r, 128, 3) << grey;
    EXPECT_TRUE(near(at(*img, 120, 120), 255, 0, 0, 255));
    // The view's place before the transform must stay empty.
    EXPECT_TRUE(near(at(*img, 20, 120), 255, 255, 255, 255));
    EXPECT_TRUE(near(at(*img, 100, 215), 0, 0, 255, 255));
    EXPECT_TRUE(near(at(*img, 100, 265), 255, 255, 255, 255));
}

TEST_F(ScreenRendererTest, LabelsSitWhereTheyAreMeasured) {
    struct Case {
        TextAlignment align;
        // The middle is 10 + 300 / 2 = 160. It is read for the centred row only; the -1 in the
        // others is a filler.
        double expectedMidX;  // of the ink, in the label's 300-point width at x 10
    } cases[] = {{TextAlignment::Left, -1}, {TextAlignment::Center, 160}, {TextAlignment::Right, -1}};
    for (const auto& c : cases) {
        Window::resetKeyWindow();
        // A fresh window for each alignment keeps the label of the round before out of the shot.
        SetUp();
        auto label = make<Label>(Rect(10, 100, 300, 40));
        label->setText("晴屿畅途");
        label->setFont(Font::system(17));
        label->setTextAlignment(c.align);
        window->addSubview(label);
        auto img = shot();
        // The search reaches 40 points above and below the label, so ink that leaves it is caught
        // by the checks on minY and maxY.
        Rect ink = inkBox(*img, Rect(0, 60, 320, 120));
        ASSERT_FALSE(ink.isEmpty());
        Size measured = TextMetrics::measure("晴屿畅途", Font::system(17), {300, 40});
        // One point is allowed for edge pixels and rounding.
        EXPECT_LE(ink.width(), measured.width + 1);
        EXPECT_GE(ink.minY(), 100) << "inside the label";
        EXPECT_LE(ink.maxY(), 140);
        EXPECT_NEAR(ink.midY(), 120, 4) << "centred vertically";
        if (c.align == TextAlignment::Left) {
            EXPECT_NEAR(ink.minX(), 10, 3);
        } else if (c.align == TextAlignment::Right) {
            // The label's right edge is 10 + 300 = 310.
            EXPECT_NEAR(ink.maxX(), 310, 3);
        } else {
            EXPECT_NEAR(ink.midX(), c.expectedMidX, 3);
        }
    }

    // One line of a long text stays on one line (later lines are not drawn).
    auto label = make<Label>(Rect(10, 200, 100, 60));
    label->setText("第一行文字很长很长很长很长很长很长很长");
    label->setNumberOfLines(1);
    window->addSubview(label);
    auto img = shot();
    Rect ink = inkBox(*img, Rect(0, 195, 320, 70));
    double oneLine = TextMetrics::lineHeight(label->font());
    // The label is 60 points high, so a second line would show as ink taller than one line.
    EXPECT_LE(ink.height(), oneLine + 1);
    // The right edge is at 110, with one point of tolerance.
    EXPECT_LE(ink.maxX(), 111);
}

TEST_F(ScreenRendererTest, FieldsImagesAndMissingImages) {
    // A secure field never shows its text; what it shows has the length of the text in dots.
    auto secure = make<TextField>(Rect(10, 40, 300, 30));
    secure->setSecureTextEntry(true);
    secure->setText("abc");
    window->addSubview(secure);
    auto plain = make<TextField>(Rect(10, 80, 300, 30));
    plain->setText("abc");
    window->addSubview(plain);
    // The yardstick for the secure field: three bullets as ordinary text, matching the three
    // letters typed there.
    auto dotted = make<TextField>(Rect(10, 160, 300, 30));
    dotted->setText("\u2022\u2022\u2022");
    window->addSubview(dotted);
    auto empty = make<TextField>(Rect(10, 120, 300, 30));
    empty->setPlaceholder("用户名");
    window->addSubview(empty);

    // An image view with an image, and one whose image is missing from the bundle.
    auto red = GraphicsContext::createBitmap({10, 10}, false, 2);
    red->setFillColor(Color::rgba(1, 0, 0));
    red->fillRect(Rect(0, 0, 10, 10));
    auto iv = make<ImageView>(Rect(10, 200, 60, 30));
    // The image gets its own name from makeImage, while the bitmap's context is not needed by the
    // view.
    iv->setImage(red->makeImage());
    iv->setContentMode(ContentMode::ScaleAspectFit);  // a 30x30 square in the middle
    window->addSubview(iv);
    auto missing = make<ImageView>(Rect(100, 200, 80, 60));
    missing->setImage(Image::missingNamed("kel_nothing.png"));
    window->addSubview(missing);

    auto img = shot();
    Rect sInk = inkBox(*img, Rect(10, 40, 300, 30));
    Rect pInk = inkBox(*img, Rect(10, 80, 300, 30));
    ASSERT_FALSE(sInk.isEmpty());
    ASSERT_FALSE(pInk.isEmpty());
    Rect dInk = inkBox(*img, Rect(10, 160, 300, 30));
    // A pixel is half a point at scale 2, so 0.6 allows a difference of one pixel.
    EXPECT_NEAR(sInk.width(), dInk.width(), 0.6) << "three dots, as a field showing three dots";
    // Width and height differences are added, so either one can show that dots and not letters
    // were drawn.
    EXPECT_GT(std::abs(sInk.width() - pInk.width()) + std::abs(sInk.height() - pInk.height()), 1) << "not the text";
    EXPECT_FALSE(inkBox(*img, Rect(10, 120, 300, 30)).isEmpty()) << "placeholder shown";

    // The scale is the smaller of 60 / 10 and 30 / 10, so the square is 30 wide and covers x 25 to
    // 55. The next check, at 15, is inside the view but beside the picture.
    EXPECT_TRUE(near(at(*img, 40, 215), 255, 0, 0, 255)) << "aspect-fit image in the middle";
    EXPECT_TRUE(near(at(*img, 15, 215), 255, 255, 255, 255)) << "left of the fitted image";
    // The area is five points larger than the view on each side, so a placeholder that spills over
    // is noticed.
    Rect mInk = inkBox(*img, Rect(95, 195, 90, 70));
    EXPECT_NEAR(mInk.minX(), 100, 1) << "the placeholder fills the view";
    EXPECT_NEAR(mInk.maxX(), 180, 1);
}

TEST_F(ScreenRendererTest, WritesAPng) {
    auto v = make<View>(Rect(0, 0, 320, 568));
    v->setBackgroundColor(Color::rgba(0, 0.5, 1));
    window->addSubview(v);
    // The process number keeps test programs running side by side from using the same file.
    auto path = (std::filesystem::temp_directory_path() / ("qy-shot-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(ScreenRenderer::writeKeyWindowPng(path));
    auto back = Image::fromFile(path);
    // Removed before the checks, so a picture that fails to load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 640);
    EXPECT_EQ(back->pixelHeight(), 1136);
    // These are pixels, not points. A green of 0.5 is stored as 128.
    EXPECT_TRUE(near(rgbaAt(*back, 320, 600), 0, 128, 255, 255));
}

namespace {
// A text field whose accessory view can be chosen by the test.
class BarField : public TextField {
public:
    using TextField::TextField;
    // Null unless set. The test fills it before editing starts, since that is when the bar is
    // shown.
    std::shared_ptr<View> bar;
    std::shared_ptr<View> inputAccessoryView() const override { return bar; }
};
}  // namespace

TEST_F(ScreenRendererTest, AnEditingFieldBringsTheKeyboardAndItsBar) {
    auto field = make<BarField>(Rect(10, 40, 300, 30));
    // The test adds this bar to no view; starting to edit is what brings it on the screen.
    field->bar = make<View>(Rect(0, 0, 320, 44));
    field->bar->setBackgroundColor(Color::rgba(1, 0, 0));
    window->addSubview(field);
    auto before = shot();
    EXPECT_TRUE(near(at(*before, 160, 500), 255, 255, 255, 255)) << "no keyboard yet";

    // The field is already in the window at this point, and the shot before it is the comparison
    // without a keyboard.
    ASSERT_TRUE(field->becomeFirstResponder());
    auto img = shot();
    Rgba keys = at(*img, 2, 560);
    EXPECT_LT(keys.r, 230) << "the keyboard's grey at the bottom " << keys;
    // The keyboard is 216 high, so its top is at 352. The 44-point bar above it covers 308 to 352,
    // and its middle is at 330.
    EXPECT_TRUE(near(at(*img, 160, 568 - 216 - 22), 255, 0, 0, 255)) << "the accessory bar sits on the keyboard";
    // This is y 302, just above the bar, where the window must still show.
    EXPECT_TRUE(near(at(*img, 160, 568 - 216 - 50), 255, 255, 255, 255));

    field->resignFirstResponder();
    EXPECT_TRUE(near(at(*shot(), 160, 500), 255, 255, 255, 255)) << "gone with the editing";
}

namespace {

// With the screen deferring large decodes (as the program runs it), a large bundle picture
// not decoded yet is left out of the first drawing while it decodes on its worker, and is
// there in the next; a small one is drawn at once.
TEST_F(ScreenRendererTest, LargePicturesDecodeOffTheMainLoopAndShowNextTime) {
    const auto dir = std::filesystem::temp_directory_path() / ("qy-defer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "images");
    struct Picture {
        const char* name;
        int side;  // pixels of a square at scale 1
    } pictures[] = {{"large", 300}, {"small", 100}};
    for (const auto& p : pictures) {
        auto ctx = GraphicsContext::createBitmap({double(p.side), double(p.side)}, true, 1);
        ctx->setFillColor(Color::rgba(1, 0, 0));
        ctx->fillRect(Rect(0, 0, p.side, p.side));
        ASSERT_TRUE(ctx->makeImage()->writePng((dir / "images" / (std::string(p.name) + ".png")).string()));
    }
    Bundle::setMainRoot(dir.string());
    // The cache is cleared after the root changes, so both names are looked up in the new folder.
    Image::clearNamedCache();
    auto large = std::make_shared<ImageView>(Image::named("large"));
    large->setFrame(Rect(0, 0, 100, 100));
    auto small = std::make_shared<ImageView>(Image::named("small"));
    small->setFrame(Rect(200, 0, 100, 100));
    window->addSubview(large);
    window->addSubview(small);

    // Switched on before the first shot, because drawing is what starts the decode.
    ScreenRenderer::setDefersLargeDecodes(true);
    auto first = shot();
    ASSERT_TRUE(first);
    EXPECT_TRUE(near(at(*first, 250, 50), 255, 0, 0, 255)) << "small pictures are drawn at once";
    EXPECT_TRUE(near(at(*first, 50, 50), 255, 255, 255, 255)) << "a large one waits for its worker";
    // One decode is under way, the large picture's. The small one is done by the time the shot
    // returns.
    EXPECT_EQ(Image::decodesInFlight(), 1u);
    // a second drawing before it lands does not start a second decode
    shot();
    EXPECT_EQ(Image::decodesInFlight(), 1u);
    // The main loop has to run for the finished decode to be taken in. Ten seconds is the limit,
    // and running out of time fails the test.
    EXPECT_TRUE(RunLoop::main().runUntil([] { return Image::decodesInFlight() == 0; }, 10.0));
    auto second = shot();
    ASSERT_TRUE(second);
    EXPECT_TRUE(near(at(*second, 50, 50), 255, 0, 0, 255));

    // The switch, root and cache outlive the fixture, so they are put back here. Clearing the
    // cache keeps pictures from the temporary folder away from later tests.
    ScreenRenderer::setDefersLargeDecodes(false);
    Bundle::setMainRoot({});
    Image::clearNamedCache();
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST_F(ScreenRendererTest, DisabledControlsAreDrawnDimmedAndSaySoOnTheTextScreen) {
    auto red = GraphicsContext::createBitmap({10, 10}, true, 1);
    ASSERT_TRUE(red);
    red->setFillColor(Color::red());
    red->fillRect(Rect(0, 0, 10, 10));
    auto picture = red->makeImage();
    // Adds a button to the window and returns it, so the third one can be given another picture
    // afterwards.
    auto button = [&](Rect frame, bool enabled) {
        auto b = make<Button>(frame);
        b->setBackgroundImage(picture);
        b->setTitle("立即支付");
        b->setEnabled(enabled);
        window->addSubview(b);
        return b;
    };
    button(Rect(20, 100, 120, 44), true);
    button(Rect(180, 100, 120, 44), false);
    // a button given a picture of its own for the disabled state shows that one as it is
    auto own = button(Rect(20, 200, 120, 44), false);
    own->setBackgroundImage(picture, StateDisabled);

    auto img = shot();
    // Each point is five in from a button's upper left corner, clear of the title in the middle.
    Rgba enabled = at(*img, 25, 105), disabled = at(*img, 185, 105), ownLook = at(*img, 25, 205);
    EXPECT_TRUE(near(enabled, 255, 0, 0, 255, 2));
    EXPECT_TRUE(near(ownLook, 255, 0, 0, 255, 2));
    // dimmed over the white window: a pale red
    EXPECT_EQ(disabled.r, 255);
    EXPECT_GT(disabled.g, 120);
    EXPECT_LT(disabled.g, 200);

    std::string text = Driver().screenText();
    // The two upper buttons share y 100, so they come out on one text line, and only the second is
    // marked disabled.
    EXPECT_NE(text.find("[立即支付]  [立即支付] (disabled)\n"), std::string::npos) << text;
}
