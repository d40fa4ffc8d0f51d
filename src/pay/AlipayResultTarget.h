#pragma once
// The receiver the payment hand-off names to the payment client: the application delegate.
// It takes the in-app result string and keeps the orders handed over and the pages waiting
// for them.

#include <memory>
#include <string>

#include "pay/PaymentWaits.h"

namespace qy {

class AlipayResultTarget {
public:
    virtual ~AlipayResultTarget() = default;
    // The payment client's in-app answer.
    virtual void paymentResult(const std::string& resultString) = 0;
    // The orders handed over in this run: a page registers the order it hands over here.
    virtual PaymentWaits& paymentWaits() = 0;
};

}  // namespace qy
