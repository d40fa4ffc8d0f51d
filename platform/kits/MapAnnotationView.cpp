/*
 * Sizes a marker view from its first image and passes taps on it to the map view that directly
 * contains it.
 */
#include "platform/kits/MapAnnotationView.h"

#include "platform/kits/MapView.h"

namespace platform {

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : m_annotation(std::move(annotation)), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setUserInteractionEnabled(true);
}

void AnnotationView::setAnnotationImage(std::shared_ptr<Image> image) {
    if (image && bounds().isEmpty()) {
        // Resizing must not move the marker, so the centre is put back afterwards. Once the bounds
        // are non-empty, a later image of another size leaves them alone.
        Point c = center();
        setBounds(Rect(0, 0, image->size().width, image->size().height));
        setCenter(c);
    }
    setImage(std::move(image));
}

void AnnotationView::handleTap(Point /*local*/) {
    auto map = std::dynamic_pointer_cast<MapView>(superview());
    if (!map) return;
    map->annotationViewTapped(std::static_pointer_cast<AnnotationView>(shared_from_this()));
}

std::string AnnotationView::dumpText() const {
    std::string t = m_annotation ? m_annotation->title() : std::string();
    if (t.empty()) t = ImageView::dumpText();
    return m_selected ? t + " (selected)" : t;
}

}  // namespace platform
