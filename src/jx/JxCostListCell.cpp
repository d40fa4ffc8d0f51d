/*
 * Decides whether a fee row offers payment and opens the payment page for it. setData stores the
 * record and goPay later builds the address from it, so the page opened belongs to the item last
 * shown in the row.
 */
#include "jx/JxCostListCell.h"

#include "account/LoginState.h"
#include "jx/JxCostWebViewViewController.h"
#include "jx/JxPageSupport.h"
#include "platform/core/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;

void JxCostListCell::setData(Value record) {
    m_data = std::move(record);
    auto button = viewWithTag(kPayButtonTag);
    if (!button) return;
    const Value owing = m_data["owemon"];
    // Only text with a number above zero shows the button: "120.5" does, while "0", a missing
    // amount or a value that is not text hides it. Hidden is set both ways, so a row filled again
    // does not keep the previous item's state.
    button->setHidden(!(owing.isText() && owing.doubleValue() > 0));
}

std::string JxCostListCell::payAddress(const Value& record) {
    // The values are outside text (a typed student id, a school address that may hold "&"),
    // so each is encoded on its own.
    auto value = [](const Value& v) { return urlEncode(platform::textOf(v)); };
    // The item and its total come from the record, but the student id and school address come from
    // the current login, read when the button is tapped.
    return Settings::shared().webServiceBaseUrl() + "/jx/pay.jsp?strId=" + value(record["strId"]) +
           "&strSumXS=" + value(record["totalTime"]) + "&strStuId=" + value(jxStudentId()) +
           "&webUrl=" + value(jxServiceUrl());
}

void JxCostListCell::goPay(const std::shared_ptr<View>&) {
    auto page = controller();
    // The row holds its page weakly, so the page may be gone by now; without it or a record there
    // is nothing to open.
    if (!page || !m_data) return;
    auto pay = std::dynamic_pointer_cast<JxCostWebViewViewController>(
        QyLang::loadNib("JxCostWebViewViewController"));
    auto nav = page->navigationController();
    if (!pay || !nav) return;
    // The address is set before the push because the payment page loads it on appearing and loads
    // nothing while it is empty.
    pay->setUrl(payAddress(m_data));
    nav->pushViewController(pay, true);
}

QY_BINDINGS(JxCostListCell) { return labelOutlets(Table(), 0, 11).action("goPay:", &Self::goPay); }
QY_REGISTER_VIEW(JxCostListCell)

}  // namespace qy
