/*
 * Gives views a reflection or a turned look, and renders layers into images. Adding and clearing a
 * reflection both go through the superview's layer, so a view moved to another superview in
 * between no longer finds its reflection. setYRotation takes the full matrix from yRotation but
 * applies only its cosine to the view.
 */
#include "ui/VrImages.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "ui/VrReflectionLayer.h"

namespace qy {

using platform::Layer;
using platform::View;

// A second call for the same view adds a second reflection, and clearReflecitonLayer takes away
// one per call.
std::shared_ptr<VrReflectionLayer> VrImages::addReflectionToSuperLayer(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    auto super = view->superview();
    if (!super) return nullptr;
    auto reflection = std::make_shared<VrReflectionLayer>(view->layerPtr(), view);
    super->layer().addSublayer(reflection);
    return reflection;
}

void VrImages::clearReflecitonLayer(const std::shared_ptr<View>& view) {
    if (!view) return;
    auto super = view->superview();
    if (!super) return;
    auto own = view->layerPtr();
    for (const auto& sub : super->layer().sublayers()) {
        auto r = std::dynamic_pointer_cast<VrReflectionLayer>(sub);
        if (!r) continue;
        const Layer& layer = *r;
        // The exact type is asked for: a layer of a class derived from VrReflectionLayer passes
        // the cast but is left alone.
        if (typeid(layer) == typeid(VrReflectionLayer) && r->reflectedLayer() == own) {
            super->layer().removeSublayer(sub);
            // Leave at once, as the list being walked may just have changed.
            return;
        }
    }
}

Transform3D VrImages::yRotation(double degrees, double perspectiveCoeficient) {
    Transform3D t;
    // Zero means no perspective and must not be divided by; 800 gives 0.00125.
    if (perspectiveCoeficient != 0) t.m[2][3] = 1.0 / perspectiveCoeficient;
    double a = degrees * 2 * std::numbers::pi / 360;
    double c = std::cos(a), s = std::sin(a);
    // rotation about (0, 1, 0), applied after the perspective identity
    Transform3D r;
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    Transform3D out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double v = 0;
            // The product carries the perspective into the x row as well: at 60 degrees and 800,
            // out.m[0][3] is -0.866 × 0.00125, about -0.00108.
            for (int k = 0; k < 4; ++k) v += r.m[i][k] * t.m[k][j];
            out.m[i][j] = v;
        }
    return out;
}

Transform3D VrImages::setYRotation(const std::shared_ptr<View>& view, double degrees, platform::Point anchorPoint,
                                   double perspectiveCoeficient) {
    Transform3D t = yRotation(degrees, perspectiveCoeficient);
    if (!view) return t;
    // The perspective does not touch this entry, so it is the plain cosine: 0 at 90 degrees, and
    // negative beyond, which mirrors the view.
    double c = t.m[0][0];
    // about the anchor: x' = c (x - ax) + ax, taken from the view's centre
    double ax = (anchorPoint.x - 0.5) * view->bounds().width();
    // For a view 200 wide, anchor x 0 and 60 degrees, c is 0.5, ax is -100 and the shift is -50.
    // The left edge stays put: 0.5 × -100 - 50 = -100. The anchor's y has no effect.
    view->setTransform(platform::Transform{c, 0, 0, 1, ax * (1 - c), 0});
    return t;
}

Transform3D VrImages::setYRotation(const std::shared_ptr<View>& view, double degrees) {
    return setYRotation(view, degrees, {0.5, 0.5}, 800);
}

std::shared_ptr<platform::Image> VrImages::imageFromLayer(const Layer& layer) {
    auto ctx = platform::GraphicsContext::createBitmap(layer.frame.size, false, platform::Screen::main().scale());
    if (!ctx) return nullptr;
    ctx->renderLayer(layer);
    return ctx->makeImage();
}

// Meant for one call per layer, since each call adds another sublayer.
void VrImages::addAntialisingTopLeftHack(Layer& layer) {
    auto hack = std::make_shared<Layer>();
    hack->frame = platform::Rect(0, 0, 1, 1);
    hack->contents = platform::Image::create(1, 1, 1);
    layer.addSublayer(hack);
}

}  // namespace qy
