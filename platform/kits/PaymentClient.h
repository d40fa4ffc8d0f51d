#pragma once
// Stand-in for the payment service's client app and library. It takes a signed order text,
// checks its signature against the merchant's public key as the service would, and answers
// later on the main run loop: through the callback with a result string, or by reopening
// the app at "<scheme>://safepay/?<percent-encoded result string>".
//
// Like the real client it holds one payment at a time: an order handed over while another is
// open ends the open one without an answer, as a person switching orders in the client does.
// On a paid answer it also does what the payment service does for the merchant: it posts the
// service's notice of the payment to the order's notify address (its "notify_url" field).
//
// Which status it answers (9000 paid, 6001 cancelled, 4000 failed), by which road and in
// which result-string form are chosen by a test or by the settings; an order whose
// signature does not check is always answered 4000. Settings read when a test has not
// chosen: "paymentClientStatus" (default 9000), "paymentClientRoad" ("callback" or "url"),
// "paymentClientResultForm" ("plain" or "json"), "paymentClientDelay" (seconds, default 1).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PaymentClient {
public:
    using ResultCallback = std::function<void(const std::string& resultString)>;
    enum class Road { Callback, OpenURL };
    enum class ResultForm { Plain, Json };

    static constexpr int kPaid = 9000;
    static constexpr int kCancelled = 6001;
    static constexpr int kFailed = 4000;

    static PaymentClient& shared();

    // Hands an order over, ending the one still open; nothing is answered inside this call.
    void pay(const std::string& orderText, const std::string& urlScheme, ResultCallback callback);

    // The merchant's public key (PEM). Without one the client reads the key file named by the
    // setting "paymentClientPublicKeyFile", else derives it from the merchant key the app is
    // configured with.
    void setMerchantPublicKey(std::string pem) { m_publicKey = std::move(pem); }
    void setStatus(int status) { m_status = status; }
    void setRoad(Road road) { m_road = road; }
    void setResultForm(ResultForm form) { m_form = form; }
    // Seconds between the hand-over and the answer (the user paying in the client).
    void setDelay(double seconds) { m_delay = seconds; }
    // Where a reopening address goes; without a hook, Application::deliverOpenURL.
    void setOpenURLHook(std::function<void(const std::string& url)> hook) { m_openURL = std::move(hook); }

    // What the client saw and answered, in order (tests and the debug log).
    struct Record {
        std::string orderText;
        std::string urlScheme;
        bool signatureValid = false;
        int status = 0;
        std::string resultString;
        std::string openedURL;  // empty on the callback road
        bool answered = false;  // the answer has gone back to the app
        bool ended = false;     // ended unanswered: another order was handed over while it was open
        std::string notifyURL;  // where the payment notice went (paid answers only)
    };
    const std::vector<Record>& records() const { return m_records; }

    // Back to the defaults (tests).
    void reset();

    // The signed order's signature checked with the public key: the text before "&sign=" is
    // what was signed; sign_type must be "RSA".
    static bool verifyOrder(const std::string& orderText, const std::string& publicKeyPem);
    // A result string in either form for the status; result is the result text inside.
    static std::string makeResultString(int status, const std::string& result, ResultForm form);
    static std::string returnURL(const std::string& scheme, const std::string& resultString);
    // The public half of a private key given as PEM or as one-line Base64 (PKCS #8); empty
    // when it does not read.
    static std::string publicKeyFromPrivate(const std::string& privateKey);
    // The value of a key="value" field of an order text, or none.
    static std::optional<std::string> orderField(const std::string& orderText, const std::string& key);
    // The form of the payment service's notice for a paid order text (its trade number,
    // amount, seller and subject, the verdict, and the service's signature).
    static std::vector<std::pair<std::string, std::string>> noticeFor(const std::string& orderText);

private:
    PaymentClient() = default;
    std::string merchantPublicKey() const;
    int chosenStatus() const;
    Road chosenRoad() const;
    ResultForm chosenForm() const;
    double chosenDelay() const;
    void answer(size_t index, ResultCallback callback);
    void postNotice(Record& record);

    std::optional<std::string> m_publicKey;
    std::optional<int> m_status;
    std::optional<Road> m_road;
    std::optional<ResultForm> m_form;
    std::optional<double> m_delay;
    std::function<void(const std::string&)> m_openURL;
    std::vector<Record> m_records;
    uint64_t m_generation = 0;
    uint64_t m_notices = 0;
};

}  // namespace platform
