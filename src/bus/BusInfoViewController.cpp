#include "bus/BusInfoViewController.h"

#include "platform/view/ClassRegistry.h"
#include "ui/QyLang.h"

namespace qy {

void BusInfoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("乘坐规则");
    // The file is drawn for a 480-point screen; the text takes what a taller one has over it.
    QyLang::fitView(m_textView, 480);
}

QY_BINDINGS(BusInfoViewController) { return Table().outlet("textView", &Self::m_textView); }
QY_REGISTER_VIEW_CONTROLLER(BusInfoViewController)

}  // namespace qy
