#pragma once
// Reflection and rendering helpers of views and layers.

#include <array>
#include <memory>

#include "platform/geometry/Geometry.h"

namespace platform {
class Image;
class Layer;
class View;
}  // namespace platform

namespace qy {

class VrReflectionLayer;

// A 4 x 4 layer transform, row-major (m[2][3] is the perspective entry of the third row,
// fourth column).
struct Transform3D {
    std::array<std::array<double, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class VrImages {
public:
    // Views. The reflection goes into the superview's layer, which holds it; none when the
    // view has no superview.
    static std::shared_ptr<VrReflectionLayer> addReflectionToSuperLayer(const std::shared_ptr<platform::View>& view);
    // Removes the first reflection of this view from the superview's layer.
    static void clearReflecitonLayer(const std::shared_ptr<platform::View>& view);
    // Turns the view about the vertical axis through the anchor point (unit coordinates) with
    // perspective 1/coefficient. The screen draws views flat, so the view gets the flat part
    // of that turn (narrowed by the cosine about the anchor); the full matrix is returned.
    static Transform3D setYRotation(const std::shared_ptr<platform::View>& view, double degrees,
                                    platform::Point anchorPoint, double perspectiveCoeficient);
    static Transform3D setYRotation(const std::shared_ptr<platform::View>& view, double degrees);
    static Transform3D yRotation(double degrees, double perspectiveCoeficient);

    // Layers.
    // The layer drawn into a new transparent image of its frame size at the screen's scale;
    // none for an empty frame.
    static std::shared_ptr<platform::Image> imageFromLayer(const platform::Layer& layer);
    // A 1 x 1 point sublayer at the origin with an empty 1 x 1 image, which keeps the first
    // pixel row and column smooth when the layer is turned.
    static void addAntialisingTopLeftHack(platform::Layer& layer);
};

}  // namespace qy
