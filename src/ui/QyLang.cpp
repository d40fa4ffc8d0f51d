/*
 * Chooses between an interface file and its "Retina" variant by screen scale and height, for both
 * loaders, and stretches views to the screen's height.
 */
#include "ui/QyLang.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/view/InterfaceFile.h"

namespace qy {

using namespace platform;

bool QyLang::isRetinaDisplay() {
    double scale = DeviceProfile::current().scale;
    if (scale <= 0) scale = 1;
    // Truncates, so 2.6 counts as 2 but 3.0 does not match.
    int whole = int(scale);
    Log::debug("QyLang", std::to_string(whole));
    return whole == 2;
}

std::string QyLang::chooseNib(const std::string& nib) {
    std::string retina = nib + "Retina";
    // A height of exactly 480, or a variant that doesn't exist, keeps the plain name.
    if (isRetinaDisplay() && DeviceProfile::current().screenHeight > 480 && InterfaceFile::exists(retina)) {
        Log::debug("QyLang", "加载retina专用：" + retina);
        return retina;
    }
    return nib;
}

std::shared_ptr<ViewController> QyLang::loadNib(const std::string& nib, const std::string& className) {
    return ClassRegistry::shared().createViewController(className, chooseNib(nib));
}

InterfaceObject QyLang::loadNibView(const std::string& nib) {
    return InterfaceFile::firstTopLevelObject(chooseNib(nib));
}

void QyLang::fitView(const std::shared_ptr<View>& view, double baseHeight) {
    if (!view) return;
    Rect f = view->frame();
    // Height 400 with base 480 becomes 488 on a 568 screen; a second call adds 88 again.
    view->setFrame(Rect(f.x(), f.y(), f.width(), DeviceProfile::current().screenHeight - baseHeight + f.height()));
}

}  // namespace qy
