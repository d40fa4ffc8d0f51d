#pragma once
// The operator's list of driving schools ("getSchools"), asked through the reply cache under
// one key so that every page that needs it shares the stored reply.

#include <memory>

#include "net/DataAskKey.h"

namespace qy {

// "<root>/jx/getSchools" (a double slash after the root), no parameters: the same key a
// cached JxWebServiceAsk of "getSchools" forms.
std::shared_ptr<DataAskKey> schoolListKey();

}  // namespace qy
