#pragma once
// The view that marks an annotation on a map: an image (the view takes the image's size
// unless its frame is set), a callout offset, a reuse identifier. A tap on it selects it in
// its map view. Apps derive their own markers from it.

#include <memory>
#include <string>

#include "platform/kits/MapAnnotation.h"
#include "platform/view/ImageView.h"

namespace platform {

class MapView;

class AnnotationView : public ImageView {
public:
    AnnotationView() = default;
    AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "MapAnnotationView"; }

    const std::shared_ptr<Annotation>& annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<Annotation> annotation) { m_annotation = std::move(annotation); }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    Point calloutOffset() const { return m_calloutOffset; }
    void setCalloutOffset(Point p) { m_calloutOffset = p; }
    // Where the view sits relative to its coordinate (its centre by default).
    Point centerOffset() const { return m_centerOffset; }
    void setCenterOffset(Point p) { m_centerOffset = p; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool on) { m_canShowCallout = on; }

    // Sets the image; an unsized view takes the image's size.
    void setAnnotationImage(std::shared_ptr<Image> image);
    // Called when the map takes the view from its reuse queue.
    virtual void prepareForReuse() { m_selected = false; }

    void handleTap(Point local) override;
    std::string dumpText() const override;
    // A person taps a marker as a control: not where only a sliver of it shows.
    bool isAimedAt() const override { return true; }
    // A marker is known by its annotation's title.
    std::string accessibilityLabel() const override { return m_annotation ? m_annotation->title() : std::string(); }

private:
    std::shared_ptr<Annotation> m_annotation;
    std::string m_reuseIdentifier;
    Point m_calloutOffset;
    Point m_centerOffset;
    bool m_selected = false;
    bool m_canShowCallout = true;
};

}  // namespace platform
