#pragma once
// Remaining coach tickets.

#include "net/TicketWebServiceAsk.h"

namespace qy {

class LeftTicAsk : public TicketWebServiceAsk {
public:
    LeftTicAsk() { setAction("leftTic"); }
};

}  // namespace qy
