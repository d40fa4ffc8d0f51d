#pragma once
// A page waiting for a payment result, recording what it hears.

#include <memory>
#include <string>
#include <vector>

#include "pay/AlipayDelegate.h"
#include "pay/AlixPayResult.h"

namespace paytest {

class RecordingPage : public qy::AlipayDelegate, public qy::AlipayPaySuccess, public qy::AlipayPayError {
public:
    struct Heard {
        std::string callback;  // "paySuccess" or "payError"
        std::shared_ptr<qy::AlixPayResult> result;
    };
    void paySuccess(const std::shared_ptr<qy::AlixPayResult>& r) override { heard.push_back({"paySuccess", r}); }
    void payError(const std::shared_ptr<qy::AlixPayResult>& r) override { heard.push_back({"payError", r}); }
    std::vector<Heard> heard;
};

// A page that only cares about success.
class SuccessOnlyPage : public qy::AlipayDelegate, public qy::AlipayPaySuccess {
public:
    void paySuccess(const std::shared_ptr<qy::AlixPayResult>&) override { ++successes; }
    int successes = 0;
};

}  // namespace paytest
