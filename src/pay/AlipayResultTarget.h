#pragma once
// The receiver the payment hand-off names to the payment client: the application delegate.
// It takes the in-app result string and knows the page that waits for the outcome.

#include <memory>
#include <string>

namespace qy {

class AlipayDelegate;

class AlipayResultTarget {
public:
    virtual ~AlipayResultTarget() = default;
    // The payment client's in-app answer.
    virtual void paymentResult(const std::string& resultString) = 0;
    // The page registered for payment results, or none.
    virtual std::shared_ptr<AlipayDelegate> alipayDelegate() const = 0;
    // Registers the page that waits for the outcome (held weakly: a page that has gone hears
    // nothing); none unregisters.
    virtual void setAlipayDelegate(std::weak_ptr<AlipayDelegate> page) = 0;
};

}  // namespace qy
