/*
 * Shows one ticket order and takes it through payment. Loading the page asks for the detail and
 * starts watching the order in OrderPayments; the reply fills the labels and m_ticketDetailInfo,
 * from which bookOrder later takes the submit time, amount and description. The payment stage is
 * not stored here: showOrder reads it afresh and lays it over the detail, so it has to run after
 * either of them changes.
 */
#include "tickets/BookOrderViewController.h"

#include <charconv>
#include <cmath>

#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/Screen.h"
#include "platform/view/Window.h"
#include "shell/Lang.h"
#include "tickets/TicketText.h"
#include "ui/SimpleDateFormat.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;
using platform::textOf;

namespace {

constexpr double kPayWindowSeconds = 1200;
constexpr int64_t kResendGapSeconds = 60;
constexpr const char* kWaiting = "等待支付";
constexpr const char* kThisOrderOut = "该订单正在支付，请等待支付结果！";

}  // namespace

// The position in this list ties a key to its label: keys[i] fills m_labels[i], bound to the
// outlet "label" plus i + 1. "status" at index 3 is therefore label4, which showOrder addresses by
// that index, so reordering the keys breaks it.
const std::array<const char*, BookOrderViewController::kLabelCount>& BookOrderViewController::detailKeys() {
    static const std::array<const char*, kLabelCount> keys = {"orderId", "destination", "startTime", "status", "ticketId",
                                                              "doorNo",  "seatNum",     "price",     "qpCnt",  "money"};
    return keys;
}

void BookOrderViewController::viewDidLoad() {
    BackAbleViewController::viewDidLoad();
    if (m_cnView) Lang::roundCorner(*m_cnView, 5.0);
    setTitle("在线支付");
    m_sendtime = -1;
    if (auto background = imageView()) {
        const Rect f = background->frame();
        // The height grows by what the screen has beyond 480: on a screen 568 high the picture
        // gets 88 more.
        background->setFrame(Rect(f.x(), f.y(), f.width(), f.height() + (Screen::main().bounds().height() - 480)));
    }
    if (!m_getTicketDetail) {
        m_getTicketDetail = std::make_shared<TicketWebServiceAsk>();
        m_getTicketDetail->setAction("getOrderDeatail");
    }
    // An empty order id asks for nothing, and the page stays without a detail.
    if (!m_orderId.empty()) {
        auto form = Value::dictionary();
        form.set("orderId", m_orderId);
        requests().send(m_getTicketDetail, form);
    }
    if (auto* orders = OrderPayments::ofApp())
        orders->watch(m_orderId, std::dynamic_pointer_cast<OrderPaymentView>(shared_from_this()));
    // Shows a stage already known from earlier in the run without waiting for the reply. On the
    // first load there is no detail yet, so the pay button is off until one arrives.
    showOrder();
}

namespace {
// With no OrderPayments the order counts as Open, so the page falls back on the status the service
// gives.
OrderPayments::Stage stageOf(const std::string& orderId) {
    auto* orders = OrderPayments::ofApp();
    return orders ? orders->stage(orderId) : OrderPayments::Stage::Open;
}
}  // namespace

bool BookOrderViewController::hasPayed() const { return stageOf(m_orderId) == OrderPayments::Stage::Confirmed; }

bool BookOrderViewController::showsOrder() const {
    if (!isViewLoaded() || requests().pageGone()) return false;
    // In front: the top of the stack in front, with no page presented and no sheet over it.
    // An alert over it is another matter: the page's own news stacks over it as alerts do.
    auto window = Window::keyWindow();
    if (!window || window->frontViewController().get() != this) return false;
    return ActionSheet::visibleSheets().empty();
}

void BookOrderViewController::orderPaymentChanged() { showOrder(); }

void BookOrderViewController::showOrder() {
    using Stage = OrderPayments::Stage;
    const Value& result = m_ticketDetailInfo;
    const Stage stage = stageOf(m_orderId);
    // Paid in this run, though the service may not know yet: not offered for payment again.
    const bool paid = stage == Stage::Confirming || stage == Stage::Confirmed || stage == Stage::ConfirmationFailed;
    // With neither a payment nor a detail to go by, the status label keeps its text.
    if (m_labels[3] && (paid || result.isDict())) m_labels[3]->setText(paid ? "支付成功" : textOf(result["status"]));
    // While its payment is out the button stays: a tap is told why nothing is handed over.
    if (m_button) m_button->setEnabled(!paid && result["status"] == Value(kWaiting));
    if (m_button2) m_button2->setEnabled(stage == Stage::ConfirmationFailed);
    // Resetting the pointer gives up the busy hold. It is taken once per confirmation and only
    // while this page is in front; a page that was covered can still take it at a later showOrder,
    // if the stage is still Confirming.
    if (stage != Stage::Confirming) m_confirmingHold.reset();
    else if (!m_confirmingHold && showsOrder()) m_confirmingHold = requests().busyHold();
}

void BookOrderViewController::tellOrder(OrderPayments::News news) {
    switch (news) {
    case OrderPayments::News::PaymentFailed:
        alertShow(Value(std::string("支付失败，请重新支付！")));
        break;
    case OrderPayments::News::Confirmed:
        alertShow(Value(std::string("支付成功，订票完成。\n\t系统稍后将会把订票信息以短信形式发送到您输入的手机中，请注意查收！")));
        break;
    case OrderPayments::News::ConfirmationFailed:
        alertShow(Value(std::string("支付成功，系统确认失败，请不要离开此页面，重新获取信息！")));
        break;
    }
}

void BookOrderViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "wszf", "getOrderDeatail")) return;
    auto response = ServiceResponse::initWithJson(json);
    const Value result = response ? response->result() : Value();
    // A reply without a dictionary also clears the earlier detail, so the pay button goes off
    // instead of staying on with old data.
    m_ticketDetailInfo = result.isDict() ? result : Value();
    for (int i = 0; i < kLabelCount; ++i)
        if (m_labels[size_t(i)]) m_labels[size_t(i)]->setText(textOf(m_ticketDetailInfo[detailKeys()[size_t(i)]]));
    // Must follow the label loop, which has just written the service's status: for an order paid
    // in this run, showOrder replaces it with the paid text.
    showOrder();
    if (!result.isDict()) ToastView::me()->show("获取订单信息失败", 3.0);
}

void BookOrderViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("tickets", "order request failed: " + error.description());
    if (isReplyTo(address, "wszf", "getOrderDeatail")) ToastView::me()->show("获取订单信息失败", 3.0);
}

// Scans the characters, parses the number, then formats it to two decimals. "12.5" gives "12.50";
// ".5", "5.", "1e3" and "-1" fail the scan; "0.004" parses as positive but becomes "0.00" and is
// refused at the end.
std::optional<std::string> BookOrderViewController::amountText(const std::string& money) {
    // digits, optionally one point and more digits: no sign, exponent or blank
    size_t digits = 0, point = std::string::npos;
    for (size_t i = 0; i < money.size(); ++i) {
        const char c = money[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && point == std::string::npos && i > 0 && i + 1 < money.size()) point = i;
        else return std::nullopt;
    }
    // Empty text has no digits and stops here. The upper limit also keeps the result within buf:
    // twelve digits, a point and two decimals make 15 characters.
    if (digits == 0 || digits > 12) return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(money.data(), money.data() + money.size(), value);
    // The parse must use up the whole text, so a number followed by leftovers is not accepted as
    // its first part.
    if (ec != std::errc() || ptr != money.data() + money.size() || !(value > 0) || !std::isfinite(value)) return std::nullopt;
    char buf[32];
    auto [end, ec2] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (ec2 != std::errc()) return std::nullopt;
    std::string text(buf, end);
    if (text == "0.00") return std::nullopt;  // a fraction of a cent is nothing to pay
    return text;
}

// Goes from the order's state to its data: paid, payment out, time limit, amount, and only then
// the hand-over. Each check that fails ends the tap, so handOver is reached only with a valid
// amount and a submit time inside the limit.
void BookOrderViewController::bookOrder(const std::shared_ptr<View>&) {
    auto* orders = OrderPayments::ofApp();
    if (!orders) return;
    // The button may have been drawn before the payment was known; redrawing turns it off instead
    // of paying twice.
    if (orders->isPaid(m_orderId)) {
        showOrder();
        return;
    }
    // Checked before the time limit: a payment out may well outlast it.
    if (orders->paymentOut() == m_orderId) {
        alertShow(Value(std::string(kThisOrderOut)));
        return;
    }
    const Value& d = m_ticketDetailInfo;
    const auto submitted = SimpleDateFormat::formatDate(textOf(d["submitTime"]), "yyyy-MM-dd HH:mm:ss");
    const double now = CalendarClock::shared().now();
    // A difference of exactly 1200 seconds still passes: an order submitted at 10:00:00 can be
    // paid at 10:20:00 but not at 10:20:01. A submit time that cannot be read is refused like an
    // expired one.
    if (!submitted || now - *submitted > kPayWindowSeconds) {
        alertShow(Value(std::string("支付时间超过20分钟，订单已取消，请重新下单！")));
        return;
    }
    const auto amount = amountText(textOf(d["money"]));
    if (!amount) {
        alertShow(Value(std::string("订单金额有误，无法支付")));
        return;
    }
    const std::string name = "至" + textOf(d["destination"]) + "汽车票";
    // The description quotes the service's own money text, while the sum handed over is the
    // checked two-decimal amount.
    const std::string description = textOf(d["getonStation"]) + "-" + textOf(d["destination"]) + "，车型：" +
                                    textOf(d["busType"]) + " 发车时间：" + textOf(d["startTime"]) + "  单价:" +
                                    textOf(d["price"]) + " 数量：" + textOf(d["qpCnt"]) + " 总计：" + textOf(d["money"]);
    // Read before handOver, so the message about another order names the payment that was out when
    // the tap came.
    const std::string out = orders->paymentOut();
    switch (orders->handOver(m_orderId, name, description, *amount, Settings::shared().paymentNotifyUrl())) {
    case OrderPayments::HandOff::HandedOver:
        break;
    case OrderPayments::HandOff::ThisOrderOut:
        alertShow(Value(std::string(kThisOrderOut)));
        break;
    case OrderPayments::HandOff::AnotherOrderOut:
        // A result other than "paid" does not say which order it is for: one payment at a time.
        alertShow(Value("订单" + out + "正在支付，请等待其支付结果后再支付！"));
        break;
    // The stage is asked again by handOver itself, so its answer counts even though both states
    // were checked above.
    case OrderPayments::HandOff::Paid:
        showOrder();
        break;
    }
}

void BookOrderViewController::payed() {
    if (auto* orders = OrderPayments::ofApp()) orders->confirm(m_orderId);
}

void BookOrderViewController::againget(const std::shared_ptr<View>&) {
    const auto now = int64_t(std::floor(CalendarClock::shared().now()));
    // The first tap passes because of -1. After a re-send at second 1000, a tap at 1059 is ignored
    // and one at 1060 sends again. Ignored taps do not move the stored time, so they do not
    // lengthen the wait.
    if (m_sendtime != -1 && now - m_sendtime < kResendGapSeconds) return;
    m_sendtime = now;
    payed();
}

QY_BINDINGS(BookOrderViewController) {
    Table table = Table()
                      .outlet("cnView", &Self::m_cnView)
                      .outlet("button", &Self::m_button)
                      .outlet("button2", &Self::m_button2)
                      .action("bookOrder:", &Self::bookOrder)
                      .action("againget:", &Self::againget);
    // Binds label1 to label10 to slots 0 to 9. The closure copies i, since it runs after the loop
    // has moved on. A view that is not a label leaves its slot null and is reported, which is why
    // each use of m_labels tests the pointer.
    for (size_t i = 0; i < kLabelCount; ++i) {
        table = table.outlet("label" + std::to_string(i + 1), [i](Self& page, const std::shared_ptr<View>& view) {
            page.m_labels[i] = std::dynamic_pointer_cast<Label>(view);
            if (view && !page.m_labels[i]) reportBindingFault("outlet label" + std::to_string(i + 1) + " is not a label");
        });
    }
    return table;
}

QY_REGISTER_VIEW_CONTROLLER(BookOrderViewController)

}  // namespace qy
