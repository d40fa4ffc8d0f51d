/*
 * Stores three values and returns them through the Annotation interface.
 */
#pragma once
// The kit's plain annotation: a settable title, subtitle and coordinate.

#include <string>

#include "platform/kits/MapAnnotation.h"

namespace platform {

class PointAnnotation : public Annotation {
public:
    LocationCoordinate2D coordinate() const override { return m_coordinate; }
    // Only stores the value: MapView reads it when placing markers, so one already shown moves at
    // the view's next layout.
    void setCoordinate(LocationCoordinate2D c) { m_coordinate = c; }
    std::string title() const override { return m_title; }
    void setTitle(std::string t) { m_title = std::move(t); }
    std::string subtitle() const override { return m_subtitle; }
    void setSubtitle(std::string s) { m_subtitle = std::move(s); }

private:
    LocationCoordinate2D m_coordinate;
    std::string m_title;
    std::string m_subtitle;
};

}  // namespace platform
