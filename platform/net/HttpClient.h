#pragma once
// HTTP client: libcurl's multi interface driven by the main run loop's own wait (its sockets
// are among the descriptors the loop polls), so no thread hand-off lies on a request's way.
// At most 4 transfers run at once, the rest wait in order. Completions and failures are
// delivered on the main run loop as tasks of their own, never inside start().
// Time-out 10 s, cookies kept for the process, redirects followed, gzip accepted,
// certificate checks on, no retry of a commit. The HTTP status is reported but nothing acts on it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

struct HttpError {
    int code = 0;             // libcurl's code (or -1 for our own failures)
    std::string message;
    std::string description() const { return "HttpError(" + std::to_string(code) + "): " + message; }
};

struct HttpReply {
    long status = 0;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes bytes;
    // Body decoded to UTF-8 from the charset the reply names (ISO-8859-1 when it names none).
    std::string text;
    std::string effectiveUrl;
};

class HttpRequest {
public:
    explicit HttpRequest(std::string url) : m_url(std::move(url)) {}
    const std::string& url() const { return m_url; }
    // "POST" (the default, form data) or "GET".
    std::string method = "POST";
    // Whole transfer, connection included.
    double timeoutSeconds = 10.0;
    // Credentials given in an URL (user:password@host) are kept in memory for the process
    // and sent with later requests to the same scheme, host and port.
    bool persistAuthentication = true;
    // A request that changes something on the server goes out at most once: on a connection
    // of its own, never a kept one, since libcurl sends a request again on a fresh connection
    // when a kept one closes before any reply (the server may have acted on it already). A
    // connection lost under it is a failure.
    bool commit = false;
    std::vector<std::pair<std::string, std::string>> headers;
    // Form fields in the order they were first added; adding a field again replaces its value.
    void setPostValue(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& form() const { return m_form; }
    // URL-encoded UTF-8 body of the form.
    std::string encodedForm() const;

private:
    std::string m_url;
    std::vector<std::pair<std::string, std::string>> m_form;
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpReply*, const HttpError*)>;
    static HttpClient& shared();

    // Starts the transfer; exactly one of reply/error is non-null in the completion, which
    // runs on the main run loop.
    void start(HttpRequest request, Completion completion);
    // Blocking transfer for the rare synchronous forms (never on the main loop in app code).
    bool perform(const HttpRequest& request, HttpReply& reply, HttpError& error);

    // For tests: transfers started from now on give up after at most this many seconds
    // (0, the default: each request's own time-out), so a test of a time-out need not wait
    // out the app's.
    void setTimeoutLimit(double seconds);
    double timeoutLimit() const;

    // For tests.
    size_t activeTransfers() const;
    size_t queuedTransfers() const;
    size_t maxConcurrent() const { return 4; }
    void clearCookies();

    ~HttpClient();

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Percent-encoding for form values and query strings (RFC 3986 unreserved kept).
std::string urlEncode(const std::string& s);
// Undoes %XX escapes; a malformed escape stays as it is. "+" means a space only in form data.
std::string urlDecode(const std::string& s, bool plusIsSpace = false);

}  // namespace platform
