#include "pay/OrderPayments.h"

#include <utility>

#include "net/HttpServiceDelegate.h"
#include "net/ServiceResponse.h"
#include "net/TicketWebServiceAsk.h"
#include "pay/AlipayResultTarget.h"
#include "pay/AlixPayResult.h"
#include "pay/AlixPayUtil.h"
#include "pay/PayLog.h"
#include "pay/PayReturn.h"
#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "platform/view/AlertView.h"

namespace qy {

using platform::Value;

// One confirmation of a paid order, carried to its outcome. The owner holds it until then;
// the transfer only points at it.
class OrderPayments::Confirmation : public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    Confirmation(OrderPayments& owner, std::string orderId) : m_owner(owner), m_orderId(std::move(orderId)) {}
    void requestJsonFinished(const Value& json, const std::string&) override {
        // A reply without the service's envelope confirms nothing.
        auto response = ServiceResponse::initWithJson(json);
        m_owner.confirmationDone(m_orderId, response && response->result()["array"]["success"] == Value("1"));
    }
    void requestError(const ServiceError& error, const std::string&) override {
        payLog("confirmation of " + m_orderId + " failed: " + error.description());
        m_owner.confirmationDone(m_orderId, false);
    }

private:
    OrderPayments& m_owner;
    std::string m_orderId;
};

namespace {

void alert(const std::string& title, const std::string& text, const std::string& button) {
    std::make_shared<platform::AlertView>(title, text, std::weak_ptr<platform::AlertViewDelegate>(), button)->show();
}

}  // namespace

OrderPayments::OrderPayments() {
    // A missing or unreadable store holds nothing; of what it holds only order ids are taken.
    const Value stored = platform::PropertyList::readArray(storePath());
    for (const auto& item : stored.items()) {
        if (!item.isText() || item.text().empty()) continue;
        m_unconfirmed.insert(item.text());
        // Paid in an earlier run and never confirmed: its confirmation is to be sent again.
        m_orders[item.text()].stage = Stage::ConfirmationFailed;
    }
}

OrderPayments::~OrderPayments() = default;

std::string OrderPayments::storePath() { return platform::AppHome::libraryPath() + "/PaidOrders.plist"; }

OrderPayments* OrderPayments::ofApp() {
    auto target = AlixPayUtil::resultTarget();
    return target ? &target->paymentOrders() : nullptr;
}

void OrderPayments::watch(const std::string& orderId, std::weak_ptr<OrderPaymentView> view) {
    viewsOf(orderId);  // drops the views that have gone
    m_views.emplace(orderId, std::move(view));
}

OrderPayments::Stage OrderPayments::stage(const std::string& orderId) const {
    auto it = m_orders.find(orderId);
    return it == m_orders.end() ? Stage::Open : it->second.stage;
}

bool OrderPayments::isPaid(const std::string& orderId) const {
    const Stage s = stage(orderId);
    return s == Stage::Confirming || s == Stage::Confirmed || s == Stage::ConfirmationFailed;
}

std::string OrderPayments::paymentOut() const {
    if (m_out.empty() || platform::RunLoop::main().now() - m_outSince >= kPaymentLapseSeconds) return {};
    return m_out;
}

OrderPayments::HandOff OrderPayments::handOver(const std::string& orderId, const std::string& productName,
                                               const std::string& description, const std::string& amount,
                                               const std::string& notifyURL) {
    if (isPaid(orderId)) return HandOff::Paid;
    const std::string out = paymentOut();
    if (out == orderId) return HandOff::ThisOrderOut;
    if (!out.empty()) return HandOff::AnotherOrderOut;
    if (!m_out.empty()) {
        // Lapsed unanswered: no longer out, though a paid result of it still counts.
        const std::string lapsed = std::exchange(m_out, {});
        payLog("payment of " + lapsed + " lapsed unanswered");
        if (stage(lapsed) == Stage::PaymentOut) setStage(lapsed, Stage::Open);
    }
    Order& o = order(orderId);
    o.awaiting = true;
    m_out = orderId;
    m_outSince = platform::RunLoop::main().now();
    setStage(orderId, Stage::PaymentOut);
    AlixPayUtil::pasre(orderId, productName, description, amount, notifyURL);
    return HandOff::HandedOver;
}

void OrderPayments::deliver(const PayOutcome& outcome) {
    if (outcome.kind == PayOutcome::Kind::Nothing) return;
    if (!outcome.result) {
        payLog("opened address is not a payment return; no order is affected");
        return;
    }
    const std::string named = outcome.result->tradeNumber();
    std::string orderId;
    auto it = m_orders.find(named);
    if (!named.empty() && it != m_orders.end() && it->second.awaiting) orderId = named;
    // A result that names no order is the last hand-off's, while that is unanswered (an
    // earlier one was ended by it in the payment client).
    else if (outcome.kind != PayOutcome::Kind::Success && !m_out.empty() && order(m_out).awaiting) orderId = m_out;
    if (orderId.empty()) {
        // Not an order handed over here, or one whose result was heard already: its alert
        // would come from nowhere.
        payLog("payment result for no order out: \"" + named + "\"");
        return;
    }
    if (outcome.alertText) alert(PayReturn::kAlertTitle, *outcome.alertText, PayReturn::kAlertButton);
    order(orderId).awaiting = false;
    if (m_out == orderId) m_out.clear();
    if (outcome.kind == PayOutcome::Kind::Success) {
        keepPaid(orderId);
        return;
    }
    setStage(orderId, Stage::Open);
    tell(orderId, News::PaymentFailed);
}

bool OrderPayments::confirm(const std::string& orderId) {
    if (stage(orderId) != Stage::ConfirmationFailed) return false;
    sendConfirmation(orderId);
    return true;
}

void OrderPayments::keepPaid(const std::string& orderId) {
    m_unconfirmed.insert(orderId);
    setStage(orderId, Stage::Confirming);  // paid: never offered again, whatever the disk says
    // On disk before the confirmation goes out, so that an app ended while it is out still
    // knows the order is paid at its next start.
    storeUnconfirmed([this, life = std::weak_ptr<int>(m_life), orderId](bool written) {
        if (life.expired()) return;
        if (!written) alert("在线支付", "订单" + orderId + "已支付，支付记录未能保存，请检查手机存储空间", "确定");
        sendConfirmation(orderId);
    });
}

void OrderPayments::storeUnconfirmed(std::function<void(bool written)> done) {
    auto ids = Value::array();
    for (const auto& id : m_unconfirmed) ids.append(Value(id));
    auto& queue = platform::SaveQueue::shared();
    // Taking a confirmed order off needs nobody told: if that write fails, the order is offered
    // for confirmation again at the next start, which the ticket service answers as before.
    if (!done) {
        queue.keep(storePath(), ids);
        return;
    }
    if (!queue.save(storePath(), ids, done)) done(false);
}

void OrderPayments::sendConfirmation(const std::string& orderId) {
    if (m_confirmations.count(orderId)) return;
    auto receiver = std::make_shared<Confirmation>(*this, orderId);
    m_confirmations[orderId] = receiver;
    if (stage(orderId) != Stage::Confirming) setStage(orderId, Stage::Confirming);
    auto ask = std::make_shared<TicketWebServiceAsk>();
    ask->setAction("paySuccess");
    auto form = Value::dictionary();
    form.set("orderId", orderId);
    // It changes the order on the server: sent once on the wire, a lost connection a failure.
    ask->asynCommit(form, receiver);
}

void OrderPayments::confirmationDone(const std::string& orderId, bool confirmed) {
    auto it = m_confirmations.find(orderId);
    if (it == m_confirmations.end()) return;
    auto keep = std::move(it->second);  // the receiver calling us lives until we return
    m_confirmations.erase(it);
    if (confirmed && m_unconfirmed.erase(orderId)) storeUnconfirmed();
    setStage(orderId, confirmed ? Stage::Confirmed : Stage::ConfirmationFailed);
    tell(orderId, confirmed ? News::Confirmed : News::ConfirmationFailed);
}

void OrderPayments::setStage(const std::string& orderId, Stage stage) {
    order(orderId).stage = stage;
    for (const auto& view : viewsOf(orderId)) view->orderPaymentChanged();
}

void OrderPayments::tell(const std::string& orderId, News news) {
    // Told once: on the page of the order in front, if one is; otherwise in an alert that
    // names the order, since whatever the person sees may be another order's page.
    for (const auto& view : viewsOf(orderId)) {
        if (view->showsOrder()) {
            view->tellOrder(news);
            return;
        }
    }
    std::string text = "订单" + orderId;
    switch (news) {
    case News::PaymentFailed: text += "支付失败，请重新支付！"; break;
    case News::Confirmed:
        text += "支付成功，订票完成。\n\t系统稍后将会把订票信息以短信形式发送到您输入的手机中，请注意查收！";
        break;
    case News::ConfirmationFailed: text += "支付成功，系统确认失败，请在我的票务中打开该订单，重新获取信息！"; break;
    }
    alert("在线支付", text, "确定");
}

std::vector<std::shared_ptr<OrderPaymentView>> OrderPayments::viewsOf(const std::string& orderId) {
    std::vector<std::shared_ptr<OrderPaymentView>> live;
    auto [from, to] = m_views.equal_range(orderId);
    for (auto it = from; it != to;) {
        if (auto view = it->second.lock()) {
            live.push_back(std::move(view));
            ++it;
        } else {
            it = m_views.erase(it);
        }
    }
    return live;
}

}  // namespace qy
