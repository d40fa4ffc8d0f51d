#pragma once
// HTTP client: libcurl's multi interface driven by the main run loop's own wait (its sockets
// are among the descriptors the loop polls). The main loop only moves the body's bytes as
// they come: a finished reply is decompressed, decoded to text and handed to the request's
// digest (a parse) on the client's decoding thread, in the order the transfers ended, and
// only then does its completion go to the main loop. A small reply (16 kB at most, inflated
// too) is decoded on the main loop as it ends, which costs less than the hand-over. At most 4
// transfers run at once, the rest wait in order. Completions and failures are delivered on
// the main run loop as tasks of their own, never inside start().
// Time-out 10 s, cookies kept for the process, redirects followed, gzip accepted,
// certificate checks on, no retry of a commit. The HTTP status is reported but nothing acts on it.
//
// Reply bodies are bounded together: the decoded bytes of every reply in hand (received,
// being decoded, or waiting for its completion to run) count against one limit, so several
// large replies at once cannot multiply it. A reply that would pass it fails ("reply too
// large") instead of taking the app's memory.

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
    // What the request's digest made of the reply (a parsed JSON reply and why it is none).
    Value parsed;
    std::string parseError;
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
    // Runs on the client's decoding thread once the reply's body and text are decoded, before
    // the completion: the place for work too long for the main loop (parsing a large reply).
    // It fills the reply's parsed fields and captures copies only. The blocking perform()
    // runs it on the calling thread.
    std::function<void(HttpReply&)> digest;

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

    // The bound on the decoded reply bytes all transfers hold at once (kReplyLimit unless a
    // test sets another; 0 goes back to it), and what they hold now. The largest replies the
    // services send, a line search of 10,000 rows, are some 1.1 MB.
    static constexpr size_t kReplyLimit = size_t(4) << 20;
    void setReplyLimit(size_t bytes);
    size_t replyLimit() const;
    size_t replyBytesHeld() const;

    // For tests: transfers running or whose replies are being decoded (their completion is
    // posted to the main loop once this no longer counts them), and those waiting to start.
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
