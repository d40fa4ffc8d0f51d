#include "platform/render/ScreenRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CalendarClock.h"
#include "platform/draw/Layer.h"
#include "platform/view/Application.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Painting.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

namespace platform {

namespace {
// The window subview the keyboard is drawn over while a shot is made (none: no keyboard).
const View* g_keyboardAbove = nullptr;
}  // namespace

namespace {

using paint::fill;
using paint::modernLook;

std::string& statusBarTime() {
    static std::string text;
    return text;
}

// The view's layer look under its content: background (colour or pattern), gradient and
// contents, within the corner radius.
void drawBackground(GraphicsContext& ctx, View& view, const Rect& b) {
    const Layer& layer = view.layer();
    double radius = layer.cornerRadius;
    Color bg = view.presentationBackgroundColor();
    if (bg.isClear()) bg = layer.backgroundColor;
    if (!bg.isClear()) {
        ctx.saveState();
        if (radius > 0) ctx.clipToRoundedRect(b, radius);
        if (bg.pattern) {
            // a pattern starts at the view's own top-left
            ctx.translate(b.x(), b.y());
            ctx.fillRectWithColor(Rect(0, 0, b.width(), b.height()), bg);
        } else {
            ctx.fillRectWithColor(b, bg);
        }
        ctx.restoreState();
    }
    if (layer.isGradient || layer.contents) {
        ctx.saveState();
        ctx.clipToRoundedRect(b, radius);
        if (layer.isGradient && !layer.gradientColors.empty())
            ctx.drawLinearGradient(layer.gradientColors, layer.gradientLocations,
                                   {b.x() + layer.startPoint.x * b.width(), b.y() + layer.startPoint.y * b.height()},
                                   {b.x() + layer.endPoint.x * b.width(), b.y() + layer.endPoint.y * b.height()}, true, true);
        if (layer.contents) ctx.drawImage(*layer.contents, b);
        ctx.restoreState();
    }
}

void drawBorder(GraphicsContext& ctx, View& view, const Rect& b) {
    const Layer& layer = view.layer();
    if (layer.borderWidth <= 0 || layer.borderColor.isClear()) return;
    ctx.saveState();
    ctx.clipToRoundedRect(b, layer.cornerRadius);
    ctx.setStrokeColor(layer.borderColor);
    ctx.setLineWidth(layer.borderWidth * 2);  // half of it falls outside and is clipped
    ctx.beginPath();
    ctx.addRoundedRect(b, layer.cornerRadius);
    ctx.strokePath();
    ctx.restoreState();
}

// Draws `view` in its own bounds coordinates (the context is already there).
void drawViewBody(GraphicsContext& ctx, View& view) {
    view.layoutIfNeeded();
    Rect b = view.bounds();
    const Layer& layer = view.layer();
    double alpha = view.presentationAlpha() * layer.opacity * view.drawnOpacity();
    bool shadow = layer.shadowOpacity > 0 && !layer.shadowColor.isClear();
    bool group = alpha < 1 || shadow;
    ctx.saveState();
    if (shadow)
        ctx.setShadow(layer.shadowOffset, layer.shadowRadius,
                      layer.shadowColor.withAlpha(layer.shadowColor.a * layer.shadowOpacity));
    if (group) {
        ctx.setAlpha(ctx.alpha() * alpha);
        ctx.beginTransparencyLayer();
    }
    drawBackground(ctx, view, b);
    ctx.saveState();
    if (view.clipsSubviews()) ctx.clipToRoundedRect(b, layer.cornerRadius);
    view.paint(ctx);
    // Layers the page added to this view's layer (gradients, reflections), in its bounds.
    for (const auto& sub : layer.sublayers()) {
        if (!sub) continue;
        ctx.saveState();
        ctx.translate(sub->frame.x(), sub->frame.y());
        ctx.renderLayer(*sub);
        ctx.restoreState();
    }
    // A copy: drawing must not trip over a subview list that changes underneath.
    auto subviews = view.subviews();
    for (const auto& sub : subviews) {
        if (!sub) continue;
        ScreenRenderer::drawView(ctx, *sub);
        // the keyboard covers the page being edited; alerts, sheets and toasts stand above it
        if (sub.get() == g_keyboardAbove)
            if (auto keyboard = Keyboard::view()) ScreenRenderer::drawView(ctx, *keyboard);
    }
    view.paintOverSubviews(ctx);
    ctx.restoreState();
    drawBorder(ctx, view, b);
    if (group) ctx.endTransparencyLayer();
    ctx.restoreState();
}

void drawStatusBar(GraphicsContext& ctx, double width) {
    auto& app = Application::shared();
    if (app.isStatusBarHidden()) return;
    bool modern = modernLook();
    bool light = app.statusBarStyle() == StatusBarStyle::LightContent || !modern;
    if (!modern) fill(ctx, Rect(0, 0, width, 20), Color::black());
    Color c = light ? Color::white() : Color::black();
    std::string time = statusBarTime();
    if (time.empty()) time = CalendarClock::formatLocal(CalendarClock::shared().now(), "%H:%M");
    ctx.drawText(time, Rect(0, 1, width, 18), Font::boldSystem(12), c, TextAlignment::Center, LineBreakMode::Clip, 1);
    // signal dots on the left, a battery on the right
    ctx.saveState();
    ctx.setFillColor(c);
    for (int i = 0; i < 5; ++i) {
        ctx.beginPath();
        ctx.addEllipse(Rect(6 + i * 7, 7, 5.5, 5.5));
        ctx.fillPath();
    }
    ctx.setStrokeColor(c);
    ctx.setLineWidth(1);
    ctx.strokeRect(Rect(width - 31.5, 6.5, 23, 9));
    ctx.fillRect(Rect(width - 30, 8, 20, 6));
    ctx.fillRect(Rect(width - 8, 9, 1.5, 3));
    ctx.restoreState();
}

std::shared_ptr<View> findViewForLayer(const std::shared_ptr<View>& root, const Layer& layer) {
    if (!root) return nullptr;
    if (&root->layer() == &layer) return root;
    for (const auto& sub : root->subviews())
        if (auto v = findViewForLayer(sub, layer)) return v;
    return nullptr;
}

}  // namespace

void ScreenRenderer::drawView(GraphicsContext& ctx, View& view) {
    if (view.isHidden() || view.presentationAlpha() < 0.01 || view.layer().hidden) return;
    Rect b = view.bounds();
    Point c = view.presentationCenter();
    Transform t = view.presentationTransform();
    ctx.saveState();
    // The bounds are centred on the centre, turned by the transform about it.
    ctx.translate(c.x, c.y);
    if (!t.isIdentity()) ctx.concat(t);
    ctx.translate(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
    drawViewBody(ctx, view);
    ctx.restoreState();
}

std::shared_ptr<Image> ScreenRenderer::renderView(View& view, double scale) {
    install();
    Rect b = view.bounds();
    auto ctx = GraphicsContext::createBitmap(b.size, false, scale);
    if (!ctx) return nullptr;
    ctx->translate(-b.x(), -b.y());
    drawViewBody(*ctx, view);
    return ctx->makeImage();
}

namespace {
bool g_defersLargeDecodes = false;
}  // namespace

void ScreenRenderer::setDefersLargeDecodes(bool on) { g_defersLargeDecodes = on; }

std::shared_ptr<Image> ScreenRenderer::renderKeyWindow() {
    install();
    auto window = Window::keyWindow();
    if (!window) return nullptr;
    Rect screen = Screen::main().bounds();
    // The screen's bitmap is kept from one shot to the next (a new one is a few megabytes of
    // fresh pages to fault in and clear); a new screen size or scale makes a new one.
    static std::shared_ptr<GraphicsContext> kept;
    const double scale = Screen::main().scale();
    if (kept && kept->size() == screen.size && kept->scale() == scale) {
        kept->restart();
    } else {
        kept.reset();
        kept = GraphicsContext::createBitmap(screen.size, true, scale);
    }
    if (!kept) return nullptr;
    auto ctx = kept;
    ctx->setDefersLargeDecodes(g_defersLargeDecodes);
    // the window's view that holds the field being edited gets the keyboard drawn over it
    auto holder = Keyboard::holder();
    g_keyboardAbove = holder.get();
    drawView(*ctx, *window);
    g_keyboardAbove = nullptr;
    drawStatusBar(*ctx, screen.width());
    return ctx->makeImage();
}

bool ScreenRenderer::writeKeyWindowPng(const std::string& path) {
    auto img = renderKeyWindow();
    return img && img->writePng(path);
}

void ScreenRenderer::install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GraphicsContext::setViewLayerPainter([](GraphicsContext& ctx, const Layer& layer) {
        auto window = Window::keyWindow();
        auto view = findViewForLayer(window, layer);
        if (!view) return false;
        ctx.saveState();
        ctx.translate(-view->bounds().x(), -view->bounds().y());
        drawViewBody(ctx, *view);
        ctx.restoreState();
        return true;
    });
}

void ScreenRenderer::setStatusBarTime(std::string text) { statusBarTime() = std::move(text); }

}  // namespace platform
