/*
 * Plays the service's side of a payment: pay checks the order's signature, settles the whole
 * outcome in a Record at once, and schedules a task on the main run loop that calls answer. answer
 * marks the record, sends the merchant's notice when it was paid, then delivers the prepared
 * result by URL or callback. Tasks find their record by its index in m_records, so entries must
 * keep their places until reset, which also changes m_generation so that tasks still waiting do
 * nothing. The static methods build and take apart the order, result and notice texts without
 * touching the client's state.
 */
#include "platform/kits/PaymentClient.h"

#include "platform/net/HttpClient.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/core/CalendarClock.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/Value.h"
#include "platform/view/Application.h"

namespace platform {

namespace {

// These deleters let the functions below return early on an OpenSSL failure without leaking.
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Both markers include the opening quote, so a value starts right after the marker. kSignField is
// also where an order text is cut to get the part that was signed.
const std::string kSignField = "&sign=\"";
const std::string kSignTypeField = "&sign_type=\"";

// Text that already has a PEM header passes through untouched. Otherwise whitespace is dropped and
// the Base64 is wrapped again at 64 characters, as PEM wants: 130 characters become lines of 64,
// 64 and 2.
std::string pemFromText(const std::string& key, const char* label) {
    if (key.find("-----BEGIN") != std::string::npos) return key;
    std::string body;
    for (char c : key)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') body.push_back(c);
    std::string pem = std::string("-----BEGIN ") + label + "-----\n";
    for (size_t i = 0; i < body.size(); i += 64) pem += body.substr(i, 64) + "\n";
    pem += std::string("-----END ") + label + "-----\n";
    // OPENSSL_cleanse rather than memset, which the compiler may drop for a buffer about to die.
    // The returned text still holds the key, so wiping that is left to readPrivate.
    OPENSSL_cleanse(body.data(), body.size());
    return pem;
}

Pkey readPrivate(const std::string& key) {
    std::string pem = pemFromText(key, "PRIVATE KEY");
    // The BIO reads pem in place without copying, so pem must stay alive and unwiped until the key
    // has been parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    // With no callback, OpenSSL takes this pointer as the passphrase. A null one would make it
    // prompt on the terminal when the key is encrypted.
    char emptyPass[] = "";
    Pkey pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, emptyPass) : nullptr);
    OPENSSL_cleanse(pem.data(), pem.size());
    return pkey;
}

// Unlike readPrivate, this does not wrap bare Base64: the text must be full PEM, or the result is
// null.
Pkey readPublic(const std::string& pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    return Pkey(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict: a "%" without two hex digits after it fails the whole text. "+" stays "+", since it is a
// Base64 character here and not a space. "%2B" gives 2 * 16 + 11 = 43, which is "+".
std::optional<std::string> percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Both digits must lie inside the text: in "a%2" the "%" is at 1, and 1 + 2 reaches the
        // size of 3, so it fails.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(char(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::optional<std::vector<unsigned char>> base64Decode(const std::string& s) {
    // Four characters make at most three bytes, with three spare for a partial group: 172
    // characters reserve 132 bytes, and a 128-byte signature uses 128 of them.
    std::vector<unsigned char> out(s.size() / 4 * 3 + 3);
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    if (!ctx) return std::nullopt;
    EVP_DecodeInit(ctx);
    int n = 0, tail = 0;
    // EVP_DecodeUpdate returns 0 as well as 1 on success (0 once the padding has been seen), so
    // just a negative value is an error. EVP_DecodeFinal then rejects an incomplete last group.
    bool ok = EVP_DecodeUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(s.data()), int(s.size())) >= 0 &&
              EVP_DecodeFinal(ctx, out.data() + n, &tail) == 1;
    EVP_ENCODE_CTX_free(ctx);
    if (!ok) return std::nullopt;
    out.resize(size_t(n + tail));
    return out;
}

std::string base64(const std::vector<unsigned char>& bytes) {
    // The extra byte is for the terminating NUL that EVP_EncodeBlock writes. Its return value
    // leaves the NUL out, so the resize drops it: 128 bytes need 4 * 43 + 1 = 173 and end as 172.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
}

// The service signs its own results with its own key, made once per process.
EVP_PKEY* serviceKey() {
    // The static keeps ownership, so callers must not free the pointer. If generation fails it
    // stays null for the life of the process, and serviceSign then returns an empty text.
    static Pkey key(EVP_RSA_gen(1024));  // nobody checks it here; small keeps the first answer quick
    return key.get();
}

// Signs with RSA and SHA-1 and returns Base64 on one line, or an empty text when any step fails.
// Callers insert the result as it is, without percent-encoding it.
std::string serviceSign(const std::string& text) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    if (!md || !serviceKey() || EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, serviceKey()) != 1) return {};
    size_t len = 0;
    auto data = reinterpret_cast<const unsigned char*>(text.data());
    // With a null buffer this just reports the largest size a signature can have. The second call
    // writes it and sets len to the real size, hence the resize after it.
    if (EVP_DigestSign(md.get(), nullptr, &len, data, text.size()) != 1) return {};
    std::vector<unsigned char> sig(len);
    if (EVP_DigestSign(md.get(), sig.data(), &len, data, text.size()) != 1) return {};
    sig.resize(len);
    return base64(sig);
}

std::string percentEncode(const std::string& s) { return platform::urlEncode(s); }

std::string messageFor(int status) {
    switch (status) {
    case PaymentClient::kPaid: return "支付成功";
    case PaymentClient::kCancelled: return "用户取消支付";
    default: return "支付失败";
    }
}

}  // namespace

PaymentClient& PaymentClient::shared() {
    static PaymentClient client;
    return client;
}

// m_notices is left alone, so notice ids do not repeat after a reset. The new generation matters
// because a waiting task's index could otherwise hit a record made after the reset.
void PaymentClient::reset() {
    m_publicKey.reset();
    m_status.reset();
    m_road.reset();
    m_form.reset();
    m_delay.reset();
    m_openURL = nullptr;
    m_records.clear();
    ++m_generation;
}

std::string PaymentClient::merchantPublicKey() const {
    if (m_publicKey) return *m_publicKey;
    const auto& settings = Settings::shared();
    std::string file = settings.paymentClientPublicKeyFile();
    // A missing or empty file is not an error: the key is then derived from the private one.
    if (auto pem = FileIO::readText(file, 64u << 10); pem && !pem->empty()) return *pem;
    // The service was given the merchant's public key; here it is the public half of the
    // merchant key the app is configured with.
    return publicKeyFromPrivate(settings.paymentPrivateKey());
}

int PaymentClient::chosenStatus() const {
    if (m_status) return *m_status;
    Value v = Settings::shared().get("paymentClientStatus");
    // The number is not checked against the three known statuses; messageFor words any other one
    // as a failure.
    return v.isNull() ? kPaid : int(v.intValue());
}

PaymentClient::Road PaymentClient::chosenRoad() const {
    if (m_road) return *m_road;
    // Anything but exactly "url" means the callback road; the form below treats "json" the same
    // way.
    return Settings::shared().string("paymentClientRoad") == "url" ? Road::OpenURL : Road::Callback;
}

PaymentClient::ResultForm PaymentClient::chosenForm() const {
    if (m_form) return *m_form;
    return Settings::shared().string("paymentClientResultForm") == "json" ? ResultForm::Json : ResultForm::Plain;
}

double PaymentClient::chosenDelay() const {
    if (m_delay) return *m_delay;
    Value v = Settings::shared().get("paymentClientDelay");
    return v.isNumber() ? v.doubleValue() : 1.0;
}

// Expects <order>&sign="<percent-encoded Base64>"&sign_type="RSA" and returns false on any
// departure from it, as on any OpenSSL error.
bool PaymentClient::verifyOrder(const std::string& orderText, const std::string& publicKeyPem) {
    auto signPos = orderText.find(kSignField);
    if (signPos == std::string::npos) return false;
    auto valueStart = signPos + kSignField.size();
    auto valueEnd = orderText.find('"', valueStart);
    if (valueEnd == std::string::npos) return false;
    // Exactly the two fields the merchant appends, in order, and nothing after them.
    if (orderText.compare(valueEnd + 1, std::string::npos, kSignTypeField + "RSA\"") != 0) return false;

    auto encoded = percentDecode(orderText.substr(valueStart, valueEnd - valueStart));
    if (!encoded) return false;
    auto signature = base64Decode(*encoded);
    if (!signature || signature->empty()) return false;
    Pkey key = readPublic(publicKeyPem);
    // The padding set below applies to RSA keys, so another kind of key is turned away first.
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) return false;

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    // Filled in by EVP_DigestVerifyInit and owned by md: it must not be freed here.
    EVP_PKEY_CTX* ctx = nullptr;
    if (!md || EVP_DigestVerifyInit(md.get(), &ctx, EVP_sha1(), nullptr, key.get()) != 1) return false;
    if (EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1) return false;
    // Checks the raw bytes before the marker, never a rebuilt text, so field order and spacing
    // count. For a="1"&sign="..." signPos is 5 and the bytes are a="1". A mismatch gives 0 and an
    // error may be negative, so the test is for exactly 1.
    return EVP_DigestVerify(md.get(), signature->data(), signature->size(),
                            reinterpret_cast<const unsigned char*>(orderText.data()), signPos) == 1;
}

// The two forms differ in more than syntax: JSON spells the key "ResultStatus" and nests
// everything under "memo", while the plain form has "resultStatus". The status is text in both.
std::string PaymentClient::makeResultString(int status, const std::string& result, ResultForm form) {
    std::string code = std::to_string(status);
    if (form == ResultForm::Json) {
        Value memo = Value::dictionary();
        memo.set("ResultStatus", code);
        memo.set("memo", messageFor(status));
        memo.set("result", result);
        Value top = Value::dictionary();
        top.set("memo", memo);
        return top.toJson();
    }
    return "resultStatus={" + code + "};memo={" + messageFor(status) + "};result={" + result + "}";
}

std::string PaymentClient::returnURL(const std::string& scheme, const std::string& resultString) {
    // The whole result string is encoded, so its quotes, "&" and "=" cannot be taken for parts of
    // the URL.
    return scheme + "://safepay/?" + percentEncode(resultString);
}

// The value comes back as written, without percent-decoding. An empty value gives an empty string,
// and a field that is absent or lacks its closing quote gives none.
std::optional<std::string> PaymentClient::orderField(const std::string& orderText, const std::string& key) {
    const std::string marker = key + "=\"";
    // Looking for fee in total_fee="1"&fee="2" first hits position 6, after "_", and goes on; the
    // hit at 14 follows "&" and gives 2.
    for (size_t at = orderText.find(marker); at != std::string::npos; at = orderText.find(marker, at + 1)) {
        if (at != 0 && orderText[at - 1] != '&') continue;  // the end of a longer key
        const size_t from = at + marker.size();
        const size_t to = orderText.find('"', from);
        if (to == std::string::npos) return std::nullopt;
        return orderText.substr(from, to - from);
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> PaymentClient::noticeFor(const std::string& orderText) {
    // Without a signature find returns npos, and the whole text is kept.
    const std::string order = orderText.substr(0, orderText.find(kSignField));
    std::vector<std::pair<std::string, std::string>> form;
    auto add = [&](const char* key, const std::string& value) { form.emplace_back(key, value); };
    add("notify_type", "trade_status_sync");
    add("notify_time", CalendarClock::formatLocal(CalendarClock::shared().now(), "%Y-%m-%d %H:%M:%S"));
    // A field the order lacks is still sent, with an empty value. The order of this list is part
    // of the signed text, so changing it changes what a receiver must rebuild.
    for (const char* key : {"out_trade_no", "subject", "total_fee", "seller_id", "partner"})
        add(key, orderField(order, key).value_or(""));
    add("trade_status", "TRADE_SUCCESS");
    // What the service signs: the fields above as key=value, joined by "&".
    std::string signedPart;
    // Must run before sign_type and sign are added, as it signs whatever the form holds at this
    // point. The values go in unencoded; form encoding happens when the request is sent.
    for (const auto& [key, value] : form) signedPart += (signedPart.empty() ? "" : "&") + key + "=" + value;
    add("sign_type", "RSA");
    add("sign", serviceSign(signedPart));
    return form;
}

std::string PaymentClient::publicKeyFromPrivate(const std::string& privateKey) {
    Pkey key = readPrivate(privateKey);
    if (!key) return {};
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1) return {};
    char* data = nullptr;
    // data points into memory the BIO owns, so it is copied into the returned string before out is
    // freed.
    long len = BIO_get_mem_data(out.get(), &data);
    return len > 0 ? std::string(data, size_t(len)) : std::string();
}

void PaymentClient::pay(const std::string& orderText, const std::string& urlScheme, ResultCallback callback) {
    // One payment at a time: the one still open ends here, unanswered.
    for (auto& open : m_records)
        if (!open.answered && !open.ended) open.ended = true;
    Record record;
    record.orderText = orderText;
    record.urlScheme = urlScheme;
    std::string publicKey = merchantPublicKey();
    // With no usable public key, every order counts as unsigned and is answered kFailed.
    record.signatureValid = !publicKey.empty() && verifyOrder(orderText, publicKey);
    record.status = record.signatureValid ? chosenStatus() : kFailed;

    ResultForm form = chosenForm();
    std::string result;
    // Any other status leaves the result text empty.
    if (record.status == kPaid) {
        // The service answers with the order it was given, its verdict and its own signature.
        std::string content = orderText.substr(0, orderText.find(kSignField)) + "&success=\"true\"";
        // The signature covers the added success field too, not just the merchant's text.
        std::string sign = serviceSign(content);
        // Each form carries the two fields in the order its readers expect.
        result = form == ResultForm::Json ? content + kSignTypeField + "RSA\"" + kSignField + sign + "\""
                                          : content + kSignField + sign + "\"" + kSignTypeField + "RSA\"";
    }
    record.resultString = makeResultString(record.status, result, form);
    // With no scheme there is nothing to reopen: openedURL stays empty and answer uses the
    // callback.
    if (chosenRoad() == Road::OpenURL && !urlScheme.empty())
        record.openedURL = returnURL(urlScheme, record.resultString);
    Log::debug("payment-client", "order " + std::string(record.signatureValid ? "signed" : "NOT signed") +
                                     " answered " + std::to_string(record.status));
    m_records.push_back(std::move(record));

    // The task keeps an index and not a pointer, because a later push_back may move the records.
    size_t index = m_records.size() - 1;
    double delay = chosenDelay();
    auto task = [this, index, generation = m_generation, callback = std::move(callback)]() mutable {
        if (generation == m_generation) answer(index, std::move(callback));  // not after a reset
    };
    // Even without a delay the answer goes through the loop's queue, so the caller gets control
    // back before it comes.
    if (delay <= 0)
        RunLoop::main().post(std::move(task));
    else
        RunLoop::main().after(delay, std::move(task));
}

void PaymentClient::answer(size_t index, ResultCallback callback) {
    // An order replaced by a newer one stops here, with neither a notice nor a result.
    if (index >= m_records.size() || m_records[index].ended) return;
    // Set before anything is called out, so a callback that hands over a new order does not mark
    // this one as ended.
    m_records[index].answered = true;
    if (m_records[index].status == kPaid) postNotice(m_records[index]);
    // A copy, taken after postNotice has filled in the notify address: the hook or callback may
    // call pay or reset, which would move or clear the stored record.
    Record record = m_records[index];
    if (!record.openedURL.empty()) {
        if (m_openURL)
            m_openURL(record.openedURL);
        else
            Application::shared().deliverOpenURL(record.openedURL, "payment-client");
        return;
    }
    if (callback) callback(record.resultString);
}

void PaymentClient::postNotice(Record& record) {
    // The service tells the merchant's notify address, whatever becomes of the app.
    const auto encoded = orderField(record.orderText, "notify_url");
    // The address is percent-encoded in the order. A missing field becomes an empty text, which
    // the scheme test below rejects.
    const std::string url = encoded ? urlDecode(*encoded) : std::string();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Log::debug("payment-client", "no notify address to tell");
        return;
    }
    // Noted before sending, so it tells where the notice was addressed and not that it arrived.
    record.notifyURL = url;
    HttpRequest notice(url);
    notice.commit = true;  // the merchant acts on it: once on the wire
    for (const auto& [key, value] : noticeFor(record.orderText)) notice.setPostValue(key, value);
    const uint64_t n = ++m_notices;
    notice.setPostValue("notify_id", "N" + std::to_string(n));
    // Captures the number alone, since the record may have moved or gone by the time the reply
    // comes. The outcome is just logged: a failed notice is not sent again.
    HttpClient::shared().start(std::move(notice), [n](const HttpReply* reply, const HttpError* error) {
        Log::debug("payment-client", "notice " + std::to_string(n) + ": " +
                                         (reply ? "answered \"" + reply->text.substr(0, 40) + "\"" : error->description()));
    });
}

}  // namespace platform
