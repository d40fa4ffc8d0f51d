#pragma once
// The kit's pin marker: a small drawn pin until an image is given.

#include "platform/kits/MapAnnotationView.h"

namespace platform {

class PinAnnotationView : public AnnotationView {
public:
    enum class PinColor { Red, Green, Purple };
    PinAnnotationView() = default;
    PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "MapPinAnnotationView"; }

    PinColor pinColor() const { return m_pinColor; }
    void setPinColor(PinColor c);
    bool animatesDrop() const { return m_animatesDrop; }
    void setAnimatesDrop(bool on) { m_animatesDrop = on; }

private:
    PinColor m_pinColor = PinColor::Red;
    bool m_animatesDrop = false;
};

}  // namespace platform
