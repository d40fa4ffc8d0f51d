#pragma once
// The user's position as a map view reports it: a fix whose coordinate is in the map's
// coordinate system. Each fix is a new object, so one kept by a caller never changes.

#include <string>

#include "platform/kits/MapAnnotation.h"

namespace platform {

class UserLocation : public Annotation {
public:
    explicit UserLocation(Location location) : m_location(location) {}
    const Location& location() const { return m_location; }
    LocationCoordinate2D coordinate() const override { return m_location.coordinate; }
    std::string title() const override { return m_title; }
    void setTitle(std::string t) { m_title = std::move(t); }

private:
    Location m_location;
    std::string m_title = "我的位置";
};

}  // namespace platform
