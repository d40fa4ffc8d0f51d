/*
 * Draws the default marker picture in the pin's colour and hands it to the annotation view, at
 * construction and again when the colour changes.
 */
#include "platform/kits/MapPinAnnotationView.h"

#include "platform/draw/GraphicsContext.h"

namespace platform {

namespace {
// A round-headed pin, 16 x 24 points, drawn once per colour.
std::shared_ptr<Image> pinImage(PinAnnotationView::PinColor color) {
    Color fill = color == PinAnnotationView::PinColor::Green ? Color::rgb255(46, 160, 67)
                 : color == PinAnnotationView::PinColor::Purple ? Color::rgb255(128, 64, 170)
                                                                 : Color::rgb255(214, 48, 49);
    auto ctx = GraphicsContext::createBitmap({16, 24}, false, 0);
    if (!ctx) return nullptr;
    ctx->setFillColor(Color::darkGray());
    // The stem starts at 12 and the head reaches down to 14, so the head, painted second, covers
    // the joint.
    ctx->fillRect(Rect(7, 12, 2, 12));
    ctx->setFillColor(fill);
    ctx->beginPath();
    ctx->addEllipse(Rect(1, 0, 14, 14));
    ctx->fillPath();
    auto img = ctx->makeImage();
    if (img) img->name = "(pin)";
    return img;
}
}  // namespace

PinAnnotationView::PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    // The picture is 24 points high, so moving its centre up by 12 puts the stem's lower end on
    // the coordinate.
    setAnnotationImage(pinImage(m_pinColor));
    // the pin's point, not its head, marks the coordinate
    setCenterOffset({0, -12});
}

void PinAnnotationView::setPinColor(PinColor c) {
    // Setting the colour already held leaves the current image alone.
    if (c == m_pinColor) return;
    m_pinColor = c;
    setImage(pinImage(c));
}

}  // namespace platform
