#pragma once
// The receiver the payment hand-off names to the payment client: the application delegate.
// It takes the in-app result string and keeps the run's orders paid through the client.

#include <memory>
#include <string>

#include "pay/OrderPayments.h"

namespace qy {

class AlipayResultTarget {
public:
    virtual ~AlipayResultTarget() = default;
    // The payment client's in-app answer.
    virtual void paymentResult(const std::string& resultString) = 0;
    // The orders paid through the payment client in this run.
    virtual OrderPayments& paymentOrders() = 0;
};

}  // namespace qy
