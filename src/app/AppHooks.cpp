#include "app/AppHooks.h"

namespace qy {

void AppHooks::startMapKit() {}

}  // namespace qy
