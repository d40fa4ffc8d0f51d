#include "net/HttpServiceResponse.h"

#include "net/NetLog.h"

namespace qy {

namespace {

// Nesting deeper than any reply the services send; refusing it keeps a hostile reply from
// exhausting the stack in the parser's consumers.
constexpr int kMaxNesting = 256;
// Values (containers and the entries between commas) a reply may hold: a few times a line
// search of 10,000 rows (some 60,000). A parsed value takes far more memory than its text,
// so a reply of tiny values within the byte limit could still take hundreds of megabytes.
constexpr size_t kMaxValues = 500000;

// Why the text is refused before parsing, or null.
const char* refusedShape(const std::string& text) {
    int depth = 0;
    size_t values = 1;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return "reply nests too deep";
            if (++values > kMaxValues) return "reply holds too many values";
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',') {
            if (++values > kMaxValues) return "reply holds too many values";
        }
    }
    return nullptr;
}

}  // namespace

platform::Value HttpServiceResponse::parseReply(const std::string& text, std::string* error) {
    if (const char* why = refusedShape(text)) {
        if (error) *error = why;
        return {};
    }
    std::string parseError;
    platform::Value v = platform::Value::fromJson(text, &parseError);
    if (v.isArray() || v.isDict()) return v;
    if (error) *error = parseError.empty() ? "reply is not a JSON object or array" : parseError;
    return {};
}

void HttpServiceResponse::requestFinished(const std::string& text, const platform::Bytes& bytes) {
    finish(text, bytes, nullptr, {});
}

void HttpServiceResponse::requestFinished(const std::string& text, const platform::Bytes& bytes,
                                          const platform::Value& parsed, const std::string& parseError) {
    finish(text, bytes, &parsed, parseError);
}

bool HttpServiceResponse::wantsParsedReply() const {
    auto delegate = m_delegate.lock();
    return dynamic_cast<HttpServiceJsonDelegate*>(delegate.get()) &&
           !dynamic_cast<HttpServiceTextDelegate*>(delegate.get()) &&
           !dynamic_cast<HttpServiceDataDelegate*>(delegate.get());
}

void HttpServiceResponse::finish(const std::string& text, const platform::Bytes& bytes, const platform::Value* parsed,
                                 const std::string& parseError) {
    // Take the delegate out first: the bridge is done whatever the callback does.
    auto delegate = m_delegate.lock();
    m_delegate.reset();
    if (!delegate) return;
    const std::string address = m_serviceAddress;
    netDebugLog(text);
    netDebugLog("-------");
    if (auto* d = dynamic_cast<HttpServiceTextDelegate*>(delegate.get())) {
        d->requestTextFinished(text, address);
    } else if (auto* d = dynamic_cast<HttpServiceDataDelegate*>(delegate.get())) {
        d->requestDataFinished(bytes, address);
    } else if (auto* d = dynamic_cast<HttpServiceJsonDelegate*>(delegate.get())) {
        std::string error = parsed ? parseError : std::string();
        platform::Value json = parsed ? *parsed : parseReply(text, &error);
        auto* e = dynamic_cast<HttpServiceErrorDelegate*>(delegate.get());
        if (json.isNull() && e) {
            e->requestError(ServiceError{ServiceError::Kind::NotJson, -1, error}, address);
        } else {
            d->requestJsonFinished(json, address);
        }
    }
}

void HttpServiceResponse::requestFailed(const ServiceError& error) {
    auto delegate = m_delegate.lock();
    m_delegate.reset();
    const std::string address = m_serviceAddress;
    if (auto* e = dynamic_cast<HttpServiceErrorDelegate*>(delegate.get())) {
        e->requestError(error, address);
    }
}

}  // namespace qy
