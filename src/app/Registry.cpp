/*
 * Refers to page, cell and view classes one by one, so that a static link keeps the object files
 * holding their registrations. A class listed here still needs its own registration macro, as
 * ViewController has in its source file.
 */
#include "app/Registry.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

void registerAllPages() {
    QY_LINK_CLASS(ViewController);
    QY_LINK_CLASS(MainViewController);
    QY_LINK_CLASS(newSumbitViewController);
    QY_LINK_CLASS(newLoginViewController);
    QY_LINK_CLASS(forgetPasswordViewController);
    QY_LINK_CLASS(WebController);
    QY_LINK_CLASS(WebHttpViewController);
    QY_LINK_CLASS(WebViewController);
    QY_LINK_CLASS(ShowMoreViewController);
    QY_LINK_CLASS(AboutViewController);
    QY_LINK_CLASS(TestViewController);
    QY_LINK_CLASS(RightCell);
    QY_LINK_CLASS(VersionCell);
    QY_LINK_CLASS(MoreClearCacheCell);
    QY_LINK_CLASS(UINavBar);
    QY_LINK_CLASS(MkqImageView);
}

}  // namespace qy
