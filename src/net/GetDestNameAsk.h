#pragma once
// Destination names of the coach-ticket service.

#include "net/TicketWebServiceAsk.h"

namespace qy {

class GetDestNameAsk : public TicketWebServiceAsk {
public:
    GetDestNameAsk() { setAction("getDestNames"); }
};

}  // namespace qy
