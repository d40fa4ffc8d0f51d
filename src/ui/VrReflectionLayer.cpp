#include "ui/VrReflectionLayer.h"

#include <cmath>

#include "platform/view/Screen.h"

namespace qy {

using platform::Color;
using platform::GraphicsContext;
using platform::Rect;

VrReflectionLayer::VrReflectionLayer(const std::shared_ptr<platform::Layer>& layer) : VrReflectionLayer(layer, nullptr) {}

VrReflectionLayer::VrReflectionLayer(const std::shared_ptr<platform::Layer>& layer,
                                     const std::shared_ptr<platform::View>& view)
    : m_reflectedLayer(layer), m_reflectedView(view) {
    opacity = 0.4;
    m_contentsScale = platform::Screen::main().scale();
    name = "reflectionLayer" + (layer && !layer->name.empty() ? layer->name : std::string("(null)"));
    udpateFrame();
}

void VrReflectionLayer::setReflectionHeight(double fraction) {
    m_reflectionHeight = fraction;
    udpateFrame();
}

void VrReflectionLayer::setVerticalOffset(double points) {
    m_verticalOffset = points;
    udpateFrame();
}

Rect VrReflectionLayer::reflectedFrame() const {
    if (auto v = m_reflectedView.lock()) return v->frame();
    if (auto l = m_reflectedLayer.lock()) return l->frame;
    return Rect();
}

void VrReflectionLayer::udpateFrame() {
    Rect r = reflectedFrame();
    frame = Rect(r.x(), r.y() + r.height() + m_verticalOffset, r.width(), r.height() * m_reflectionHeight);
}

void VrReflectionLayer::drawInContext(GraphicsContext& ctx) {
    auto reflected = m_reflectedLayer.lock();
    double H = reflectedFrame().height();
    double w = frame.width(), h = frame.height();
    int maskPixels = int(std::lround(h * platform::Screen::main().scale()));
    // nothing to show: no empty bitmap, no drawing
    if (!reflected || maskPixels < 1 || w <= 0 || H <= 0 || !std::isfinite(h)) return;

    ctx.saveState();
    ctx.setInterpolationQuality(platform::InterpolationQuality::None);
    // upside down about the reflected layer's height
    ctx.translate(0, H);
    ctx.scaleBy(1, -1);

    // black at the first row to white at the last; flipped with the drawing, its white end
    // lies against the reflected layer and the black end at the far edge
    auto mask = GraphicsContext::createGray(1, maskPixels);
    if (!mask) {
        ctx.restoreState();
        return;
    }
    mask->drawLinearGradient({Color::black(), Color::white()}, {0, 1}, {0, 0}, {0, double(maskPixels)}, false, true);
    auto maskImage = mask->makeImage();
    if (!maskImage) {
        ctx.restoreState();
        return;
    }
    ctx.clipToMask(Rect(0, H - h, w, h), *maskImage);
    // a view's layer is drawn with its view by the screen's painter
    ctx.renderLayer(*reflected);
    ctx.restoreState();
}

}  // namespace qy
