#pragma once
// The orders this run handed over to the payment client, and what became of them. A page
// that hands an order over waits for that order's result; a result goes only to the order
// it names, and a paid order stays known as paid even when its page has gone, so the app
// can still confirm it and a page opened later does not offer to pay it again.

#include <map>
#include <memory>
#include <set>
#include <string>

namespace qy {

class AlipayDelegate;
struct PayOutcome;

class PaymentWaits {
public:
    enum class Confirmation { None, Out, Confirmed, Failed };

    // Where an outcome goes.
    struct Route {
        // The page that handed the order over, still shown: it hears the outcome.
        std::shared_ptr<AlipayDelegate> page;
        // A paid order whose page has gone: the app tells the person and confirms it.
        std::string paidWithoutPage;
        bool reachesSomeone() const { return page || !paidWithoutPage.empty(); }
    };

    // The page hands the order over now and waits for its result (held weakly).
    void await(const std::string& orderId, std::weak_ptr<AlipayDelegate> page);
    // Where the outcome goes; a result of a waiting order ends that wait. A paid result acts
    // only on the order it names, and only once; a result that is not paid goes to the page
    // of the order it names, else of the last order handed over.
    Route route(const PayOutcome& outcome);

    bool isAwaited(const std::string& orderId) const { return m_waits.count(orderId) != 0; }
    // Paid in this run (a paid result named it).
    bool isPaid(const std::string& orderId) const { return m_paid.count(orderId) != 0; }
    Confirmation confirmation(const std::string& orderId) const;
    void setConfirmation(const std::string& orderId, Confirmation c);

private:
    std::map<std::string, std::weak_ptr<AlipayDelegate>> m_waits;
    std::string m_last;
    std::map<std::string, Confirmation> m_paid;
};

}  // namespace qy
