#pragma once
// Segments side by side, of equal width unless a width is set. A tap selects the segment under
// it and sends value-changed; a momentary control forgets the selection after the actions.

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/view/Control.h"

namespace platform {

class GraphicsContext;

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
public:
    // A segment by its title (or its picture's name).
    std::optional<Point> pointNamed(const std::string& name) const override;
    void paint(GraphicsContext& ctx) override;
    static constexpr int NoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> titles);
    explicit SegmentedControl(Rect frame);
    std::string className() const override { return "UISegmentedControl"; }

    size_t numberOfSegments() const { return m_segments.size(); }
    void insertSegment(std::string title, size_t index, bool animated = false);
    void insertSegment(std::shared_ptr<Image> image, size_t index, bool animated = false);
    void removeSegment(size_t index, bool animated = false);
    void removeAllSegments();
    void setTitle(std::string title, size_t segment);
    std::string titleForSegment(size_t segment) const;
    void setImage(std::shared_ptr<Image> image, size_t segment);
    std::shared_ptr<Image> imageForSegment(size_t segment) const;
    void setWidth(double width, size_t segment);
    double widthForSegment(size_t segment) const;
    void setEnabled(bool on, size_t segment);
    bool isEnabledForSegment(size_t segment) const;
    using Control::setEnabled;

    int selectedSegmentIndex() const { return m_selected; }
    // Code's selection: no value-changed.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool on) { m_momentary = on; }
    SegmentedControlStyle segmentedControlStyle() const { return m_style; }
    void setSegmentedControlStyle(SegmentedControlStyle s) { m_style = s; }
    const Color& tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = std::move(c); }

    // Segment under a point (local), or NoSegment.
    int segmentAtPoint(Point local) const;
    // The frame of a segment in local coordinates.
    Rect rectForSegment(size_t segment) const;
    // A person's tap on a segment (the driver's road): as a tap at its middle.
    void tapSegment(size_t segment);

    // "a | [b] | c": the selected segment in brackets.
    std::string dumpText() const override;

protected:
    void onTap(Point local) override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<Image> image;
        double width = 0;  // 0: share of the rest
        bool enabled = true;
    };
    std::vector<Segment> m_segments;
    int m_selected = NoSegment;
    bool m_momentary = false;
    SegmentedControlStyle m_style = SegmentedControlStyle::Plain;
    Color m_tint = Color::rgba(0, 122 / 255.0, 1);
};

}  // namespace platform
