#pragma once
// Something placed on a map: a coordinate in the map's system, a title and a subtitle.

#include <string>

#include "platform/kits/Location.h"

namespace platform {

class Annotation {
public:
    virtual ~Annotation() = default;
    virtual LocationCoordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

}  // namespace platform
