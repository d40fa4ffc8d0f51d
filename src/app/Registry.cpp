#include "app/Registry.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

void registerAllPages() {
    QY_LINK_CLASS(ViewController);
    QY_LINK_CLASS(MainViewController);
}

}  // namespace qy
