#pragma once
// The driving school's shuttle-bus records.

#include "net/JxWebServiceAsk.h"

namespace qy {

class GetBusListAsk : public JxWebServiceAsk {
public:
    GetBusListAsk() { setAction("getBusList"); }
};

}  // namespace qy
