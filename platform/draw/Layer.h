#pragma once
// The drawing properties behind every view; GraphicsContext draws layer trees.

#include <memory>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {

class Image;

// Layer properties the pages set: borders, corner radii, shadows, named sublayers,
// gradients. The renderer draws them; nothing else reads them.
class Layer {
public:
    virtual ~Layer() = default;
    std::string name;
    Rect frame;
    double borderWidth = 0;
    Color borderColor = Color::black();
    double cornerRadius = 0;
    bool masksToBounds = false;
    Color shadowColor = Color::black();
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    double opacity = 1;
    bool hidden = false;
    Color backgroundColor = Color::clear();
    std::shared_ptr<Image> contents;
    // A gradient layer: colours spread from startPoint to endPoint (unit coordinates).
    bool isGradient = false;
    std::vector<Color> gradientColors;
    std::vector<double> gradientLocations;
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void removeSublayer(const std::shared_ptr<Layer>& layer);
    std::shared_ptr<Layer> sublayerNamed(const std::string& name) const;

private:
    std::vector<std::shared_ptr<Layer>> m_sublayers;
};

}  // namespace platform
