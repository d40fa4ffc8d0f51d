#pragma once
// What became of each order paid through the payment client, kept in one place: handed over,
// its result, its confirmation to the ticket service out, confirmed or failed. Pages of an
// order show and act from here (they keep no copy) and hear when it changes; the confirmation
// is sent from here, so it is applied and told whatever became of the page that started it.
//
// An order paid and not yet confirmed outlives the run: it is written to a small store in the
// app's home before its confirmation goes out and taken off once the ticket service confirmed
// it. At launch such an order is paid and its confirmation failed: it is not handed over
// again, and its page offers to send the confirmation. This class is the store's only writer.
//
// A result other than "paid" names no order, so at most one payment is out at a time: a
// result that is not paid belongs to the last hand-off, while that is unanswered.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qy {

struct PayOutcome;
class OrderPaymentView;

class OrderPayments {
public:
    enum class Stage {
        Open,                // nothing pending in this run (never handed over, or its payment failed)
        PaymentOut,          // handed over, no result yet
        Confirming,          // paid; the confirmation is out
        Confirmed,           // paid and confirmed by the ticket service
        ConfirmationFailed,  // paid; the confirmation failed (may be sent again)
    };
    // What a page of the order, or else the app, tells the person.
    enum class News { PaymentFailed, Confirmed, ConfirmationFailed };
    enum class HandOff { HandedOver, ThisOrderOut, AnotherOrderOut, Paid };

    // A payment still unanswered after the order's time limit with the payment service
    // ("20m") can no longer be made there: it stops blocking other hand-offs. A paid result
    // of it that arrives later still counts.
    static constexpr double kPaymentLapseSeconds = 20 * 60;

    // Reads the orders paid and not confirmed from the store in the app's home.
    OrderPayments();
    ~OrderPayments();
    OrderPayments(const OrderPayments&) = delete;
    OrderPayments& operator=(const OrderPayments&) = delete;

    // The app's one, through the payment result's receiver; none before launch.
    static OrderPayments* ofApp();
    // The store: a property list of the ids of the orders paid and not confirmed.
    static std::string storePath();

    // A page of the order: told of every change while it lives (held weakly).
    void watch(const std::string& orderId, std::weak_ptr<OrderPaymentView> view);

    Stage stage(const std::string& orderId) const;
    // Paid in this run: a paid result named it.
    bool isPaid(const std::string& orderId) const;
    // The order whose payment is out now, or "".
    std::string paymentOut() const;

    // Hands the order to the payment client unless a payment is out (this order's or
    // another's) or the order was paid in this run; the answer says which.
    HandOff handOver(const std::string& orderId, const std::string& productName, const std::string& description,
                     const std::string& amount, const std::string& notifyURL);
    // A result from either road: a paid result acts on the order it names, if that order's
    // payment was handed over here and not answered yet; any other payment result on the
    // payment out. The in-app road's status alert shows only for a result that reaches an
    // order; an address that is not a payment return acts on nothing.
    void deliver(const PayOutcome& outcome);
    // Sends the confirmation of a paid order again after it failed; false (nothing sent)
    // unless it failed.
    bool confirm(const std::string& orderId);

    class Confirmation;

private:
    struct Order {
        Stage stage = Stage::Open;
        bool awaiting = false;  // handed over, no result heard
    };
    Order& order(const std::string& orderId) { return m_orders[orderId]; }
    // The paid order goes into the store; its confirmation follows once the disk answered.
    void keepPaid(const std::string& orderId);
    // Writes m_unconfirmed: told through done, else kept (retried at the next write).
    void storeUnconfirmed(std::function<void(bool written)> done = {});
    void sendConfirmation(const std::string& orderId);
    void confirmationDone(const std::string& orderId, bool confirmed);
    void setStage(const std::string& orderId, Stage stage);
    void tell(const std::string& orderId, News news);
    std::vector<std::shared_ptr<OrderPaymentView>> viewsOf(const std::string& orderId);

    std::map<std::string, Order> m_orders;
    // Paid and not confirmed: what the store holds, or is being written to hold.
    std::set<std::string> m_unconfirmed;
    std::string m_out;
    double m_outSince = 0;
    std::multimap<std::string, std::weak_ptr<OrderPaymentView>> m_views;
    std::map<std::string, std::shared_ptr<Confirmation>> m_confirmations;
    // Gone with this object: a store write's completion that outlives it does nothing.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

// A page showing one order.
class OrderPaymentView {
public:
    virtual ~OrderPaymentView() = default;
    // The order's stage changed: show it again.
    virtual void orderPaymentChanged() = 0;
    // The page in front, where the person sees it (not covered by another page, a web page
    // or a sheet): it tells its order's news. Otherwise an alert naming the order tells it.
    virtual bool showsOrder() const = 0;
    virtual void tellOrder(OrderPayments::News news) = 0;
};

}  // namespace qy
