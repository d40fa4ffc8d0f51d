/*
 * Collects four segment choices and a text into one evaluation and sends it. viewDidLoad prepares
 * the request object that busPj later fills and sends, so the page must be loaded before the form
 * is submitted. The reply comes back through requestJsonFinished, which thanks the user on
 * success. The keyboard callbacks only scroll the form.
 */
#include "bus/BusPjViewController.h"

#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "ui/QyLang.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

void BusPjViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("公交评价");
    auto self = std::static_pointer_cast<BusPjViewController>(shared_from_this());
    if (auto bar = toolBar()) {
        // The text field is an outlet and may be unconnected; the delegate is set either way,
        // since the scroll callbacks don't depend on it.
        if (m_textField1) bar->setControlList({m_textField1});
        bar->setDelegate(std::weak_ptr<KeyBoardWithToolBarDelegate>(self));
    }
    if (m_view1) {
        m_view1->layer().borderWidth = 1.0;
        m_view1->layer().borderColor = Color::gray();
        m_view1->layer().cornerRadius = 8.0;
        // Without clipping, content of the view could show outside its rounded corners.
        m_view1->setClipsToBounds(true);
    }
    m_busAsk = std::make_shared<BusWebServiceAsk>();
    m_busAsk->setAction("pingJ");
    // The file is drawn for a 480-point screen; the picture takes what a taller one has over it.
    QyLang::fitView(imageView(), 480);
}

// Maps the zero-based segment index to the one-based answer. A missing control and no selection
// both give "", so the caller needs no checks.
std::string BusPjViewController::getPj(const std::shared_ptr<SegmentedControl>& segment) {
    if (!segment) return "";
    switch (segment->selectedSegmentIndex()) {
    case 0: return "1";
    case 1: return "2";
    case 2: return "3";
    default: return "";
    }
}

// Counts from 1 to match the outlet names and form keys; any number outside 1 to 4 gives null.
std::shared_ptr<SegmentedControl> BusPjViewController::segment(int i) const {
    const std::shared_ptr<SegmentedControl> all[] = {m_segment1, m_segment2, m_segment3, m_segment4};
    return i >= 1 && i <= 4 ? all[i - 1] : nullptr;
}

void BusPjViewController::busPj(const std::shared_ptr<View>&) {
    // Each answer carries its question number: the second segment chosen in question 1 is sent as
    // pingJ1 = "1,2", and question 3 left open as pingJ3 = "3,". Open questions don't stop the
    // form from being sent.
    auto form = Value::dictionary();
    for (int i = 1; i <= 4; ++i)
        form.set("pingJ" + std::to_string(i), std::to_string(i) + "," + getPj(segment(i)));
    form.set("pingJ5", m_textField1 ? m_textField1->text() : std::string());
    requests().send(m_busAsk, form, {.once = true});
}

void BusPjViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // Replies to other requests can reach this same method, so the address is matched before the
    // content is read.
    if (!isReplyTo(address, "bus", "pingJ")) return;
    Log::debug("bus", "evaluation reply", json);
    auto response = ServiceResponse::initWithJson(json);
    // The thanks appear only for a success value of "1"; any other answer is logged and shows
    // nothing here.
    if (response && response->result()["success"].stringValue() == "1")
        ToastView::me()->show("评价成功，感谢您的参与！", 3.0);
}

void BusPjViewController::requestError(const ServiceError&, const std::string&) {}

// Scrolls to 15 points less than the offset asked for, so 115 puts the content at 100.
// didClickDoneButton undoes this by returning to the top.
void BusPjViewController::calcContentOffset(int offset) {
    auto scroll = scrollView1();
    if (!scroll) return;
    View::animate(0.2, 0, AnimationCurve::Linear, {}, [scroll, offset] { scroll->setContentOffset({0, double(offset - 15)}); });
}

void BusPjViewController::didClickDoneButton() {
    auto scroll = scrollView1();
    if (!scroll) return;
    View::animate(0.2, 0, AnimationCurve::Linear, {}, [scroll] { scroll->setContentOffset({0, 0}); });
}

QY_BINDINGS(BusPjViewController) {
    return Table()
        .outlet("segment1", &Self::m_segment1)
        .outlet("segment2", &Self::m_segment2)
        .outlet("segment3", &Self::m_segment3)
        .outlet("segment4", &Self::m_segment4)
        .outlet("textField1", &Self::m_textField1)
        .outlet("view1", &Self::m_view1)
        .action("busPj:", &Self::busPj);
}
QY_REGISTER_VIEW_CONTROLLER(BusPjViewController)

}  // namespace qy
