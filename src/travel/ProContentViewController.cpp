/*
 * Shows the name and text of one service item. setProInfo loads the page, which makes the ask, and
 * sends the item's classname; requestJsonFinished then fills both labels and fits the text label
 * and the scrolling area to the text.
 */
#include "travel/ProContentViewController.h"

#include <cmath>

#include "net/ReplyRoute.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "travel/GetZCSortParam.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

namespace {
constexpr double kBottomMargin = 15;  // as the title's margin above
}  // namespace

QY_BINDINGS(ProContentViewController) {
    return Table()
        .outlet("scrollView", &Self::m_scrollView)
        .outlet("label1", &Self::m_label1)
        .outlet("label2", &Self::m_label2);
}

void ProContentViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setBackItem(*this, &ProContentViewController::back);
    setTitle("服务项目");
    m_ask = std::make_shared<RentWebServiceAsk>();
    m_ask->setAction("getZCInfo");
}

void ProContentViewController::setProInfo(const Value& item) {
    m_proInfo = item;
    view();  // the ask is made when the page loads
    // Covers a page whose viewDidLoad has not run, as the ask is made nowhere else.
    if (!m_ask) return;
    GetZCSortParam param;
    // An empty name is not stored, so the ask then goes out without "classname".
    param.setClassname(textOf(item["classname"]));
    requests().sendCached(m_ask, param.param(), dataAsk());
}

void ProContentViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "zcsys", "getZCInfo")) return;
    const Value result = resultOf(json);
    if (m_label1) m_label1->setText(textOf(result["classname"]));
    if (m_label2) {
        m_label2->setText(textOf(result["contents"]));
        Rect f = m_label2->frame();
        // The height is measured after the text is set and at the label's present width: a drawn
        // height of 123.4 becomes 124 + 10 = 134. With the label at y 50 it ends at 184, and the
        // scrolling area is 199 high.
        m_label2->setFrame(Rect(f.x(), f.y(), f.width(), std::ceil(m_label2->drawnHeight(f.width())) + 10));
        // a text longer than the page scrolls, down to its last line and the margin under it
        if (m_scrollView)
            m_scrollView->setContentSize(Size{m_scrollView->bounds().width(), m_label2->frame().maxY() + kBottomMargin});
    }
    if (!result.has("contents")) replyUnreadable("service item", json, m_ask);
}

void ProContentViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("travel", "service item failed: " + error.description());
}

void ProContentViewController::back(const std::shared_ptr<View>&) { popPage(*this); }

QY_REGISTER_VIEW_CONTROLLER(ProContentViewController)

}  // namespace qy
