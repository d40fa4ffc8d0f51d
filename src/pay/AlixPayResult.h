#pragma once
// A payment result as the payment client reports it. Two string forms arrive:
//   JSON:  {"memo": {"ResultStatus": "9000", "memo": "...", "result": "..."}}
//   plain: resultStatus={9000};memo={...};result={...}
// The result text inside carries the service's own sign_type and sign fields.
// A string that does not parse still gives a result: status 0, "未知错误。".

#include <memory>
#include <optional>
#include <string>

namespace qy {

class AlixPayResult {
public:
    static constexpr int kPaid = 9000;

    static std::shared_ptr<AlixPayResult> initWithString(const std::string& s);
    // A result the app reports itself (an order that never reached the payment client).
    static std::shared_ptr<AlixPayResult> withStatus(int statusCode);

    int statusCode() const { return m_statusCode; }
    const std::string& statusMessage() const { return m_statusMessage; }
    const std::optional<std::string>& resultString() const { return m_resultString; }
    const std::optional<std::string>& signString() const { return m_signString; }
    const std::optional<std::string>& signType() const { return m_signType; }

    // The order the result names: the out_trade_no field of its signed part, or "" when it
    // names none (a result other than paid carries no order).
    std::string tradeNumber() const;

    // Several lines with the status, message, sign type and sign, for the log.
    std::string description() const;

    // Reads the plain form into this result.
    void parseFormStr(const std::string& s);

private:

    int m_statusCode = 0;
    std::string m_statusMessage = "未知错误。";
    std::optional<std::string> m_resultString;
    std::optional<std::string> m_signString;
    std::optional<std::string> m_signType;
};

}  // namespace qy
