#pragma once
// The page waiting for a payment result. Both callbacks are optional: a page answers the
// ones it implements (AlipayPaySuccess, AlipayPayError) and the others do nothing.

#include <memory>

namespace qy {

class AlixPayResult;

class AlipayDelegate {
public:
    virtual ~AlipayDelegate() = default;
    // Still there to show an outcome (a page taken off its stack is not).
    virtual bool waitsForPayment() const { return true; }
};

// Status 9000: paid.
class AlipayPaySuccess {
public:
    virtual ~AlipayPaySuccess() = default;
    virtual void paySuccess(const std::shared_ptr<AlixPayResult>& result) = 0;
};

// Anything else; result is none when nothing could be read (an address not meant for us).
class AlipayPayError {
public:
    virtual ~AlipayPayError() = default;
    virtual void payError(const std::shared_ptr<AlixPayResult>& result) = 0;
};

}  // namespace qy
