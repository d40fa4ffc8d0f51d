#pragma once
// A mirrored, fading copy of a layer's bottom strip, placed under it: the reflection under a
// photo. Its height is a fraction of the reflected layer's, it sits verticalOffset points
// below it, and it is drawn at opacity 0.4.

#include <memory>
#include <string>

#include "platform/draw/GraphicsContext.h"
#include "platform/view/View.h"

namespace qy {

class VrReflectionLayer : public platform::Layer, public platform::LayerContentDrawing {
public:
    // The reflected layer is not owned: the reflection goes quiet when it is gone.
    explicit VrReflectionLayer(const std::shared_ptr<platform::Layer>& layer);
    // For a view's layer, whose geometry is the view's frame.
    VrReflectionLayer(const std::shared_ptr<platform::Layer>& layer, const std::shared_ptr<platform::View>& view);

    std::shared_ptr<platform::Layer> reflectedLayer() const { return m_reflectedLayer.lock(); }
    double reflectionHeight() const { return m_reflectionHeight; }
    void setReflectionHeight(double fraction);
    double verticalOffset() const { return m_verticalOffset; }
    void setVerticalOffset(double points);
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    double contentsScale() const { return m_contentsScale; }

    // Places the reflection under the reflected layer's current frame.
    void udpateFrame();
    void drawInContext(platform::GraphicsContext& ctx) override;

private:
    platform::Rect reflectedFrame() const;

    std::weak_ptr<platform::Layer> m_reflectedLayer;
    std::weak_ptr<platform::View> m_reflectedView;
    double m_reflectionHeight = 0.4;
    double m_verticalOffset = 1.0;
    bool m_needsDisplayOnBoundsChange = true;
    double m_contentsScale = 1;
};

}  // namespace qy
