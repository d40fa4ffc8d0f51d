// The HTTP client against a real server on loopback.

#include <gtest/gtest.h>
#include <zlib.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "DroppingServer.h"
#include "LoopbackServer.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"

using namespace platform;
using nettest::LoopbackServer;

namespace {

struct Outcome {
    bool done = false;
    int calls = 0;
    std::optional<HttpReply> reply;
    std::optional<HttpError> error;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        HttpClient::shared().clearCookies();
    }
    void TearDown() override {
        HttpClient::shared().setTimeoutLimit(0);
        HttpClient::shared().setReplyLimit(0);
        // Nothing of this test may still be in flight when the next one starts.
        EXPECT_TRUE(RunLoop::main().runUntil(
            [] { return HttpClient::shared().activeTransfers() == 0 && HttpClient::shared().queuedTransfers() == 0; },
            15));
        RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<Outcome> startRequest(HttpRequest r) {
        auto o = std::make_shared<Outcome>();
        HttpClient::shared().start(std::move(r), [o](const HttpReply* reply, const HttpError* error) {
            ++o->calls;
            o->done = true;
            o->thread = std::this_thread::get_id();
            if (reply) o->reply = *reply;
            if (error) o->error = *error;
        });
        return o;
    }
    std::shared_ptr<Outcome> fetch(HttpRequest r) {
        auto o = startRequest(std::move(r));
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return o->done; }, 15));
        return o;
    }
    static HttpRequest get(const std::string& url) {
        HttpRequest r(url);
        r.method = "GET";
        return r;
    }

    LoopbackServer m_server;
};

std::string header(const HttpReply& reply, const std::string& name) {
    for (const auto& [k, v] : reply.headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::string gzip(const std::string& plain) {
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = uInt(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST_F(HttpClientTest, FormPostSendsUrlEncodedUtf8InOrder) {
    struct Seen {
        std::string method, contentType, body;
        std::vector<std::pair<std::string, std::string>> params;
    };
    std::mutex mu;
    Seen seen;
    m_server.http().Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        seen = Seen{req.method, req.get_header_value("Content-Type"), req.body, {}};
        for (const auto& [k, v] : req.params) seen.params.emplace_back(k, v);
        res.set_content("{\"status\":\"1\"}", "application/json; charset=utf-8");
    });
    m_server.start();

    struct Case {
        std::vector<std::pair<std::string, std::string>> fields;
        std::string body;
    };
    const Case cases[] = {
        {{{"userName", "张三"}, {"q", "a&b=c d"}, {"empty", ""}},
         "userName=%E5%BC%A0%E4%B8%89&q=a%26b%3Dc%20d&empty="},
        {{{"z", "1"}, {"a", "+%/"}}, "z=1&a=%2B%25%2F"},
        // no fields: still a POST, with an empty body
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        HttpRequest r(m_server.url("/form"));
        for (const auto& [k, v] : c.fields) r.setPostValue(k, v);
        auto o = fetch(r);
        ASSERT_TRUE(o->reply) << (o->error ? o->error->description() : "no outcome");
        EXPECT_EQ(o->reply->status, 200);
        EXPECT_EQ(o->reply->text, "{\"status\":\"1\"}");
        std::lock_guard lock(mu);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(seen.body, c.body);
        // and the server reads back exactly the fields that were set
        auto expected = c.fields;
        std::sort(expected.begin(), expected.end());
        std::sort(seen.params.begin(), seen.params.end());
        EXPECT_EQ(seen.params, expected);
    }
}

TEST_F(HttpClientTest, GetReturnsBytesStatusAndHeaders) {
    std::atomic<bool> sawBody{false};
    m_server.http().Get("/page", [&](const httplib::Request& req, httplib::Response& res) {
        sawBody = !req.body.empty();
        res.set_header("X-Line", "K1");
        res.set_content(std::string("bin\0ary", 7), "application/octet-stream");
    });
    m_server.start();

    auto o = fetch(get(m_server.url("/page?x=1")));
    ASSERT_TRUE(o->reply);
    EXPECT_FALSE(o->error);
    EXPECT_EQ(o->reply->status, 200);
    EXPECT_EQ(o->reply->bytes, Bytes({'b', 'i', 'n', 0, 'a', 'r', 'y'}));
    EXPECT_EQ(o->reply->contentType, "application/octet-stream");
    EXPECT_EQ(header(*o->reply, "X-Line"), "K1");
    EXPECT_EQ(o->reply->effectiveUrl, m_server.url("/page?x=1"));
    EXPECT_FALSE(sawBody);
}

TEST_F(HttpClientTest, SendsCallerHeadersButNeverASmuggledLine) {
    std::mutex mu;
    httplib::Headers seen;
    m_server.http().Post("/h", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        seen = req.headers;
        res.set_content("ok", "text/plain");
    });
    m_server.start();

    HttpRequest r(m_server.url("/h"));
    r.headers = {{"X-Client", "qy"},
                 {"X-Bad", "v\r\nX-Injected: 1"},
                 {"X-Evil\r\nX-Injected", "2"},
                 {"Content-Type", "application/json"}};
    ASSERT_TRUE(fetch(r)->reply);
    std::lock_guard lock(mu);
    EXPECT_EQ(seen.count("X-Client"), 1u);
    EXPECT_EQ(seen.count("X-Injected"), 0u);
    EXPECT_EQ(seen.count("X-Bad"), 0u);
    // the caller's content type stands alone instead of beside the form one
    ASSERT_EQ(seen.count("Content-Type"), 1u);
    EXPECT_EQ(seen.find("Content-Type")->second, "application/json");
}

TEST_F(HttpClientTest, ServerErrorStatusIsAReplyNotAFailure) {
    m_server.http().Post("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("{\"status\":\"0\",\"error\":\"boom\"}", "application/json");
    });
    m_server.start();

    auto o = fetch(HttpRequest(m_server.url("/broken")));
    ASSERT_TRUE(o->reply);
    EXPECT_FALSE(o->error);
    EXPECT_EQ(o->reply->status, 500);
    EXPECT_EQ(o->reply->text, "{\"status\":\"0\",\"error\":\"boom\"}");
}

TEST_F(HttpClientTest, RunsAtMostFourAtOnceAndStartsTheRestInOrder) {
    std::mutex mu;
    std::condition_variable cv;
    int current = 0, peak = 0;
    bool released = false;
    std::vector<int> arrivals;
    // Declared after the state its handlers use, so it stops (and joins them) first.
    LoopbackServer server;
    server.http().Post("/block", [&](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mu);
        arrivals.push_back(std::stoi(req.get_param_value("n")));
        peak = std::max(peak, ++current);
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        --current;
        res.set_content(req.get_param_value("n"), "text/plain");
    });
    server.start();
    auto release = [&] {
        std::lock_guard lock(mu);
        released = true;
        cv.notify_all();
    };

    const int total = 7;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < total; ++i) {
        HttpRequest r(server.url("/block"));
        r.setPostValue("n", std::to_string(i));
        outcomes.push_back(startRequest(r));
    }
    // The transfers move only while the main loop waits.
    auto currentIs4 = [&] {
        std::lock_guard lock(mu);
        return current == 4;
    };
    EXPECT_TRUE(RunLoop::main().runUntil(currentIs4, 5));
    // Give a fifth transfer every chance to slip through.
    RunLoop::main().runUntil([] { return false; }, 0.3);
    {
        std::lock_guard lock(mu);
        EXPECT_EQ(current, 4);
        EXPECT_EQ(std::set<int>(arrivals.begin(), arrivals.end()), std::set<int>({0, 1, 2, 3}));
    }
    EXPECT_EQ(HttpClient::shared().activeTransfers(), 4u);
    EXPECT_EQ(HttpClient::shared().queuedTransfers(), size_t(total - 4));
    release();

    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->done; }); }, 15));
    std::lock_guard lock(mu);
    EXPECT_EQ(peak, 4);
    EXPECT_EQ(arrivals.size(), size_t(total));
    for (int i = 0; i < total; ++i) {
        ASSERT_TRUE(outcomes[i]->reply) << i;
        EXPECT_EQ(outcomes[i]->reply->text, std::to_string(i));
        EXPECT_EQ(outcomes[i]->calls, 1);
    }
}

TEST_F(HttpClientTest, TimesOutWithAnError) {
    std::mutex mu;
    std::condition_variable cv;
    bool released = false;
    LoopbackServer server;  // after the handler's state: stops first
    server.http().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mu);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        res.set_content("late", "text/plain");
    });
    server.start();

    HttpRequest r(server.url("/slow"));
    EXPECT_DOUBLE_EQ(r.timeoutSeconds, 10.0);
    r.timeoutSeconds = 0.4;
    auto started = std::chrono::steady_clock::now();
    auto o = fetch(r);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    {
        std::lock_guard lock(mu);
        released = true;
        cv.notify_all();
    }
    EXPECT_FALSE(o->reply);
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code, 28);  // libcurl's time-out
    EXPECT_FALSE(o->error->message.empty());
    EXPECT_GE(took, 0.35);
    EXPECT_LT(took, 3.0);
}

// Tests of the app's time-outs lower the client's limit rather than wait ten seconds: the
// shorter of the limit and the request's own time-out counts.
TEST_F(HttpClientTest, ATimeoutLimitCutsLongerTimeoutsOnly) {
    std::mutex mu;
    std::condition_variable cv;
    bool released = false;
    LoopbackServer server;  // after the handler's state: stops first
    server.http().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mu);
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        res.set_content("late", "text/plain");
    });
    server.start();
    struct Case {
        double limit, own;
    } cases[] = {{0.3, 10.0}, {30.0, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " over " + std::to_string(c.own));
        HttpClient::shared().setTimeoutLimit(c.limit);
        EXPECT_DOUBLE_EQ(HttpClient::shared().timeoutLimit(), c.limit);
        HttpRequest r(server.url("/slow"));
        r.timeoutSeconds = c.own;
        auto started = std::chrono::steady_clock::now();
        auto o = fetch(r);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->code, 28);  // libcurl's time-out
        EXPECT_LT(took, 5.0) << "the longer time-out would be 10 s or more";
    }
    HttpClient::shared().setTimeoutLimit(0);
    EXPECT_DOUBLE_EQ(HttpClient::shared().timeoutLimit(), 0.0);
    std::lock_guard lock(mu);
    released = true;
    cv.notify_all();
}

TEST_F(HttpClientTest, KeepsCookiesForLaterRequestsIncludingBlockingOnes) {
    m_server.http().Post("/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "JSESSIONID=abc123; Path=/");
        res.set_content("{}", "application/json");
    });
    m_server.http().Post("/whoami", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    m_server.start();

    EXPECT_EQ(fetch(HttpRequest(m_server.url("/whoami")))->reply->text, "");
    ASSERT_TRUE(fetch(HttpRequest(m_server.url("/login")))->reply);
    EXPECT_EQ(fetch(HttpRequest(m_server.url("/whoami")))->reply->text, "JSESSIONID=abc123");

    HttpReply reply;
    HttpError error;
    ASSERT_TRUE(HttpClient::shared().perform(HttpRequest(m_server.url("/whoami")), reply, error));
    EXPECT_EQ(reply.text, "JSESSIONID=abc123");

    HttpClient::shared().clearCookies();
    EXPECT_EQ(fetch(HttpRequest(m_server.url("/whoami")))->reply->text, "");
}

TEST_F(HttpClientTest, FollowsRedirects) {
    m_server.http().Post("/old", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/moved", 302);
    });
    m_server.http().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/final", 301);
    });
    m_server.http().Get("/final", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("arrived", "text/plain");
    });
    m_server.start();

    auto o = fetch(HttpRequest(m_server.url("/old")));
    ASSERT_TRUE(o->reply);
    EXPECT_EQ(o->reply->status, 200);
    EXPECT_EQ(o->reply->text, "arrived");
    EXPECT_EQ(o->reply->effectiveUrl, m_server.url("/final"));
    // headers are those of the last reply only
    EXPECT_EQ(header(*o->reply, "Location"), "");
}

TEST_F(HttpClientTest, AcceptsAndDecodesGzip) {
    const std::string json = "{\"status\":\"1\",\"result\":\"" + std::string(2000, 'x') + "\"}";
    std::string acceptEncoding;
    m_server.http().Post("/zipped", [&](const httplib::Request& req, httplib::Response& res) {
        acceptEncoding = req.get_header_value("Accept-Encoding");
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzip(json), "application/json; charset=utf-8");
    });
    m_server.start();

    auto o = fetch(HttpRequest(m_server.url("/zipped")));
    ASSERT_TRUE(o->reply);
    EXPECT_NE(acceptEncoding.find("gzip"), std::string::npos) << acceptEncoding;
    EXPECT_EQ(o->reply->text, json);
    EXPECT_EQ(o->reply->bytes.size(), json.size());
}

TEST_F(HttpClientTest, DecodesTextByTheCharsetTheReplyNames) {
    struct Case {
        std::string path, contentType, body, text;
    };
    const Case cases[] = {
        {"/gbk", "text/plain; charset=GBK", "\xd6\xd0\xce\xc4", "中文"},
        {"/gb2312", "application/json;charset=gb2312", "[\"\xb9\xab\xbd\xbb\"]", "[\"公交\"]"},
        {"/utf8", "application/json; charset=UTF-8", "中文", "中文"},
        {"/none", "text/plain", "caf\xe9", "café"},
        {"/untyped", "", "\xd6\xd0", "\xc3\x96\xc3\x90"},  // ISO-8859-1: Ö Ð
    };
    for (const auto& c : cases) {
        m_server.http().Get(c.path, [c](const httplib::Request&, httplib::Response& res) {
            if (c.contentType.empty())
                res.body = c.body;
            else
                res.set_content(c.body, c.contentType.c_str());
        });
    }
    m_server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto o = fetch(get(m_server.url(c.path)));
        ASSERT_TRUE(o->reply);
        EXPECT_EQ(o->reply->bytes, Bytes(c.body.begin(), c.body.end()));
        EXPECT_EQ(o->reply->text, c.text);
    }
}

// Sends the body in pieces of `piece` bytes without announcing its length.
void sendChunked(httplib::Response& res, std::string body, size_t piece) {
    auto text = std::make_shared<std::string>(std::move(body));
    res.set_chunked_content_provider("application/octet-stream", [text, piece](size_t offset, httplib::DataSink& sink) {
        if (offset < text->size()) return sink.write(text->data() + offset, std::min(piece, text->size() - offset));
        sink.done();
        return true;
    });
}

// The reply limit counts decoded bytes, whether they came as they are or inflated, with their
// length announced or not; a reply over it is a failure, and what it held is given back.
TEST_F(HttpClientTest, AReplyOverTheLimitIsAFailureWhateverItsEncoding) {
    constexpr size_t kLimit = 64 * 1024;
    struct Case {
        std::string path;
        std::string body;
        bool gzipped;
        bool fits;
        bool chunked = false;
    };
    const Case cases[] = {
        {"/fits", std::string(kLimit, 'a'), false, true},
        {"/plain", std::string(kLimit + 1, 'a'), false, false},
        {"/chunked-fits", std::string(kLimit, 'c'), false, true, true},
        {"/chunked", std::string(kLimit + 1, 'c'), false, false, true},
        {"/zipped-fits", std::string(kLimit, 'b'), true, true},
        // a few hundred bytes on the wire
        {"/bomb", std::string(kLimit * 64, '\0'), true, false},
    };
    for (const auto& c : cases) {
        m_server.http().Get(c.path, [c](const httplib::Request&, httplib::Response& res) {
            if (c.chunked) return sendChunked(res, c.body, 5000);
            if (c.gzipped) res.set_header("Content-Encoding", "gzip");
            // a type the server does not compress on its own
            res.set_content(c.gzipped ? gzip(c.body) : c.body, "application/octet-stream");
        });
    }
    m_server.start();
    HttpClient::shared().setReplyLimit(kLimit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto o = fetch(get(m_server.url(c.path)));
        HttpReply blocking;
        HttpError blockingError;
        bool performed = false;
        std::thread([&] { performed = HttpClient::shared().perform(get(m_server.url(c.path)), blocking, blockingError); }).join();
        if (c.fits) {
            ASSERT_TRUE(o->reply);
            EXPECT_EQ(o->reply->bytes.size(), c.body.size());
            EXPECT_TRUE(performed);
            EXPECT_EQ(blocking.text, c.body);
        } else {
            EXPECT_FALSE(o->reply);
            ASSERT_TRUE(o->error);
            EXPECT_EQ(o->error->message, "reply too large");
            EXPECT_FALSE(performed);
            EXPECT_EQ(blockingError.message, "reply too large");
        }
        EXPECT_EQ(HttpClient::shared().replyBytesHeld(), 0u);
    }
}

// A body of megabytes comes whole and in order, byte for byte, whether the server announces its
// length or sends it in pieces of any size, to the main loop's completion and to a blocking
// transfer alike; what it held is given back.
TEST_F(HttpClientTest, ALargeBodyArrivesWholeWhetherItsLengthIsAnnouncedOrNot) {
    std::string body(3 * 1024 * 1024 + 123, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = char((i * 7 + i / 251) % 256);
    const Bytes expected(body.begin(), body.end());
    struct Send {
        std::string path;
        size_t piece;  // 0: the length announced, the body whole
    };
    const Send sends[] = {{"/announced", 0}, {"/pieces", 1000}, {"/large-pieces", 700000}};
    for (const Send& send : sends) {
        const size_t piece = send.piece;
        m_server.http().Get(send.path, [&body, piece](const httplib::Request&, httplib::Response& res) {
            if (piece) return sendChunked(res, body, piece);
            res.set_content(body, "application/octet-stream");
        });
    }
    m_server.start();
    for (const Send& send : sends) {
        SCOPED_TRACE(send.path);
        const std::string url = m_server.url(send.path);
        auto o = fetch(get(url));
        ASSERT_TRUE(o->reply);
        EXPECT_TRUE(std::equal(o->reply->bytes.begin(), o->reply->bytes.end(), expected.begin(), expected.end()));
        HttpReply blocking;
        HttpError error;
        bool performed = false;
        std::thread([&] { performed = HttpClient::shared().perform(get(url), blocking, error); }).join();
        EXPECT_TRUE(performed);
        EXPECT_TRUE(std::equal(blocking.bytes.begin(), blocking.bytes.end(), expected.begin(), expected.end()));
        EXPECT_EQ(HttpClient::shared().replyBytesHeld(), 0u);
    }
}

// The limit is on all replies in hand together: two replies that each fit, arriving at once,
// do not both get through.
TEST_F(HttpClientTest, RepliesInHandTogetherCountAgainstOneLimit) {
    constexpr size_t kLimit = 64 * 1024, kPart = 40 * 1024;
    std::mutex mu;
    std::condition_variable cv;
    bool released = false;
    LoopbackServer server;
    // Each reply sends most of itself, then waits for the test before it ends.
    server.http().Get("/part", [&](const httplib::Request&, httplib::Response& res) {
        auto sent = std::make_shared<bool>(false);
        res.set_chunked_content_provider("application/octet-stream", [&, sent](size_t, httplib::DataSink& sink) {
            if (!*sent) {
                *sent = true;
                const std::string part(kPart, 'p');
                return sink.write(part.data(), part.size());
            }
            std::unique_lock lock(mu);
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
            sink.write("!", 1);
            sink.done();
            return true;
        });
    });
    server.start();
    HttpClient::shared().setReplyLimit(kLimit);

    auto a = startRequest(get(server.url("/part")));
    auto b = startRequest(get(server.url("/part")));
    // the second 40 kB cannot be held beside the first
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return a->done || b->done; }, 15));
    auto failed = a->done ? a : b;
    auto other = a->done ? b : a;
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->message, "reply too large");
    EXPECT_FALSE(other->done);
    // the failed reply's share is given back, so the other one ends within the limit
    {
        std::lock_guard lock(mu);
        released = true;
    }
    cv.notify_all();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return other->done; }, 15));
    ASSERT_TRUE(other->reply);
    EXPECT_EQ(other->reply->bytes.size(), kPart + 1);
    EXPECT_EQ(HttpClient::shared().replyBytesHeld(), 0u);
}

// A large body is inflated and decoded, and the request's digest runs, on the decoding thread
// (a small one may be decoded where it ends); the completion, on the main loop, gets what the
// digest made. A body that cannot be decoded fails.
TEST_F(HttpClientTest, LargeRepliesAreDecodedAndDigestedOffTheMainThread) {
    const std::string small = "{\"result\":\"" + std::string(1000, 's') + "\"}";
    const std::string large = "{\"result\":\"" + std::string(100000, 'x') + "\"}";
    struct Case {
        std::string path;
        std::string encoding;
        std::string body;
        std::string text;     // empty: a failure
        std::string failure;
    };
    const std::string zipped = gzip(large);
    const Case cases[] = {
        {"/small", "", small, small, ""},
        {"/small-gzip", "gzip", gzip(small), small, ""},
        {"/plain", "", large, large, ""},
        // a few hundred bytes that inflate past what is decoded on the main loop
        {"/gzip", "gzip", zipped, large, ""},
        {"/twice", "gzip, gzip", gzip(zipped), large, ""},
        {"/listed", "identity, gzip", zipped, large, ""},
        {"/cut", "gzip", zipped.substr(0, zipped.size() / 2), "", "bad content encoding"},
        {"/garbled", "gzip", "not gzip at all", "", "bad content encoding"},
        {"/brotli", "br", large, "", "unsupported content encoding br"},
    };
    for (const auto& c : cases) {
        m_server.http().Get(c.path, [c](const httplib::Request&, httplib::Response& res) {
            if (!c.encoding.empty()) res.set_header("Content-Encoding", c.encoding);
            res.set_content(c.body, "application/octet-stream");
        });
    }
    m_server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto digested = std::make_shared<std::atomic<int>>(0);
        auto onMain = std::make_shared<std::atomic<bool>>(true);
        HttpRequest r = get(m_server.url(c.path));
        r.digest = [digested, onMain](HttpReply& reply) {
            *onMain = isMainThread();
            ++*digested;
            reply.parsed = Value(reply.text.substr(0, 12));
            reply.parseError = "digested";
        };
        auto o = fetch(r);
        EXPECT_EQ(o->thread, std::this_thread::get_id());
        if (c.text.empty()) {
            ASSERT_TRUE(o->error);
            EXPECT_EQ(o->error->message, c.failure);
            EXPECT_EQ(digested->load(), 0);
            continue;
        }
        ASSERT_TRUE(o->reply);
        EXPECT_EQ(o->reply->text, c.text);
        EXPECT_EQ(digested->load(), 1);
        if (c.text == large) { EXPECT_FALSE(onMain->load()); }
        EXPECT_EQ(o->reply->parsed.text(), c.text.substr(0, 12));
        EXPECT_EQ(o->reply->parseError, "digested");
        EXPECT_EQ(HttpClient::shared().replyBytesHeld(), 0u);
    }
}

TEST_F(HttpClientTest, FailuresArriveOnTheMainLoopAsErrors) {
    // A port that was just free: nothing listens there.
    int deadPort = 0;
    {
        LoopbackServer gone;
        gone.start();
        deadPort = gone.port();
    }
    struct Case {
        std::string url;
        std::string method;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(deadPort) + "/KovaltWebService/bus/getStations", "POST"},
        {"", "POST"},
        {"not an url", "GET"},
        {"file:///etc/hostname", "GET"},
        {"ftp://127.0.0.1:" + std::to_string(deadPort) + "/", "GET"},
        {"http://127.0.0.1:" + std::to_string(deadPort) + "/", "DELETE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.method);
        HttpRequest r(c.url);
        r.method = c.method;
        auto o = startRequest(r);
        EXPECT_FALSE(o->done) << "the outcome must not arrive inside start()";
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return o->done; }, 15));
        EXPECT_EQ(o->thread, std::this_thread::get_id());
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->reply);
        ASSERT_TRUE(o->error);
        EXPECT_NE(o->error->code, 0);
        EXPECT_FALSE(o->error->message.empty());
    }
}

TEST_F(HttpClientTest, RepliesArriveOnTheMainLoopOnlyWhenItRuns) {
    m_server.http().Post("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    m_server.start();

    auto o = startRequest(HttpRequest(m_server.url("/ok")));
    // Nothing happens inside start() or while the main loop does not run.
    EXPECT_FALSE(o->done);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(o->done);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return o->done; }, 5));
    EXPECT_EQ(o->thread, std::this_thread::get_id());
    EXPECT_EQ(o->reply->text, "ok");
    EXPECT_EQ(HttpClient::shared().activeTransfers() + HttpClient::shared().queuedTransfers(), 0u);
}

TEST_F(HttpClientTest, StartIsSafeFromManyThreads) {
    std::atomic<int> served{0};
    m_server.http().Post("/n", [&](const httplib::Request& req, httplib::Response& res) {
        ++served;
        res.set_content(req.get_param_value("n"), "text/plain");
    });
    m_server.start();

    const int threads = 4, each = 15;
    std::mutex mu;
    std::vector<std::shared_ptr<Outcome>> outcomes(threads * each);
    std::vector<std::thread> starters;
    for (int t = 0; t < threads; ++t) {
        starters.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                int n = t * each + i;
                HttpRequest r(m_server.url("/n"));
                r.setPostValue("n", std::to_string(n));
                auto o = startRequest(r);
                std::lock_guard lock(mu);
                outcomes[n] = o;
            }
        });
    }
    for (auto& s : starters) s.join();
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->done; }); }, 20));
    for (size_t n = 0; n < outcomes.size(); ++n) {
        ASSERT_TRUE(outcomes[n]->reply) << n;
        EXPECT_EQ(outcomes[n]->reply->text, std::to_string(n));
        EXPECT_EQ(outcomes[n]->calls, 1);
    }
    EXPECT_EQ(served.load(), threads * each);
}

TEST_F(HttpClientTest, BlockingPerformGivesReplyOrError) {
    m_server.http().Get("/sync", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xd6\xd0", "text/plain; charset=GBK");
    });
    m_server.start();

    HttpReply reply;
    HttpError error;
    ASSERT_TRUE(HttpClient::shared().perform(get(m_server.url("/sync")), reply, error));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.text, "中");

    m_server.stop();
    HttpReply none;
    EXPECT_FALSE(HttpClient::shared().perform(get(m_server.url("/sync")), none, error));
    EXPECT_NE(error.code, 0);
    EXPECT_TRUE(none.text.empty());
}

TEST_F(HttpClientTest, RemembersUrlCredentialsForTheSameServer) {
    // "user:s3cret" in base 64
    const std::string expected = "Basic dXNlcjpzM2NyZXQ=";
    m_server.http().Get("/private", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization") != expected) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"t\"");
            return;
        }
        res.set_content("in", "text/plain");
    });
    m_server.start();
    std::string withCredentials = "http://user:s3cret@127.0.0.1:" + std::to_string(m_server.port()) + "/private";

    HttpRequest once = get(m_server.url("/private"));
    once.persistAuthentication = false;
    EXPECT_EQ(fetch(once)->reply->status, 401);
    EXPECT_EQ(fetch(get(withCredentials))->reply->status, 200);
    auto later = fetch(get(m_server.url("/private")));
    EXPECT_EQ(later->reply->status, 200);
    EXPECT_EQ(later->reply->text, "in");
    // not reused by a request that does not ask for it
    EXPECT_EQ(fetch(once)->reply->status, 401);
}

TEST_F(HttpClientTest, ACommitGoesOutOnceWhenItsConnectionDropsAndIsToldAsAFailure) {
    nettest::DroppingServer server;
    // Four kept connections, as several list requests at once leave them.
    auto warmUp = [&] {
        std::vector<std::shared_ptr<Outcome>> gets;
        for (int i = 0; i < 4; ++i) gets.push_back(startRequest(get(server.url("/list"))));
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return std::all_of(gets.begin(), gets.end(), [](const auto& o) { return o->done; }); }, 15));
        for (const auto& o : gets) ASSERT_TRUE(o->reply);
    };
    auto post = [&](bool commit) {
        HttpRequest r(server.url("/KovaltWebService//bus/pingJ"));
        r.setPostValue("pingJ5", "好");
        r.commit = commit;
        return fetch(r);
    };

    // What the fixture shows: a request that is not a commit is sent again on each kept
    // connection and then on a new one.
    warmUp();
    auto read = post(false);
    EXPECT_GT(server.posts(), 1);
    EXPECT_TRUE(read->error);

    struct Case {
        const char* name;
        bool warm;
    };
    for (const Case c : {Case{"kept connections open", true}, Case{"none kept", false}}) {
        SCOPED_TRACE(c.name);
        if (c.warm) warmUp();
        const int before = server.posts();
        auto commit = post(true);
        ASSERT_TRUE(commit->done);
        EXPECT_EQ(commit->calls, 1);
        EXPECT_EQ(server.posts() - before, 1) << "the server acted on it once";
        EXPECT_FALSE(commit->reply);
        ASSERT_TRUE(commit->error);
        EXPECT_NE(commit->error->code, 0);
    }

    // A commit leaves the kept connections to the reads: they still answer.
    auto after = fetch(get(server.url("/list")));
    ASSERT_TRUE(after->reply);
    EXPECT_EQ(after->reply->text, "ok");
}

}  // namespace
