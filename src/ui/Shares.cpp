#include "ui/Shares.h"

namespace qy {

void Shares::share(const std::string& /*title*/, const std::string& /*content*/) {}

}  // namespace qy
