#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/standin/StandinFixture.h"

using namespace qy::standin;
using namespace qy::standin::test;

namespace {

// Sends raw bytes on a fresh connection and returns what comes back before the server
// closes it (or a short wait runs out).
std::string rawExchange(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string out;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        (void)!write(fd, bytes.data(), bytes.size());
        shutdown(fd, SHUT_WR);
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    }
    close(fd);
    return out;
}

TEST_F(StandinTest, OversizedAndMalformedRequestsAreRefusedAndServingGoesOn) {
    // A body over the limit is refused by its declared length, before it is read.
    std::string big(2 << 20, 'a');
    auto res = client->Post((root() + "common/login").c_str(), "userName=" + big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);

    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
        {"no version", "GET /\r\n\r\n"},
        {"huge declared length", "POST /KovaltWebService/common/login HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\nab"},
        {"negative length", "POST /KovaltWebService/common/login HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string answer = rawExchange(server.port(), c.bytes);
        EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer.substr(0, 200);
    }
    // still serving
    auto ok = post(root() + "common/login", {{"userName", "linxiao"}, {"password", "Qy#demo1"}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(json(ok)["result"]["success"].stringValue(), "1");
}

TEST_F(StandinTest, TheRecordKeepsTheNewestRequestsWithCutBodiesButCountsAll) {
    std::string body(200 * 1024, 'x');
    for (int i = 0; i < 3; ++i) {
        // (form bodies are capped far lower by the server library itself)
        auto res = client->Post((root() + "common/statistic").c_str(), body, "text/plain");
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }
    auto recorded = server.requestsFor("common/statistic");
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded.back().body.size(), 64u * 1024);

    server.clearRequests();
    // past the record's 2000 on four connections at once
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([this] {
            httplib::Client c(server.baseUrl());
            for (int i = 0; i < 525; ++i) c.Get("/favicon.ico");
        });
    for (auto& sender : senders) sender.join();
    EXPECT_EQ(server.requestCount(), 2100u);
    EXPECT_TRUE(server.waitForRequests(2100, 0.1));
    EXPECT_EQ(server.requests().size(), 2000u);
}

}  // namespace

// A client that sends its request a few bytes at a time, each in good time for the per-read
// time-out, keeps its worker only for the request time-out: the one worker then serves the
// client behind it, and the slow one is cut off long before it would have finished.
TEST(StandinSlowClientTest, AClientSendingItsRequestTooSlowlyIsCutOffAndTheNextIsServed) {
    StandinServer server;
    server.setWorkerCount(1);
    server.setRequestTimeout(0.3);
    ASSERT_TRUE(server.start());

    int slow = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(slow, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string start = "GET /KovaltWebService/check_update.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(send(slow, start.data(), start.size(), MSG_NOSIGNAL), ssize_t(start.size()));
    // a header line a byte every 50 ms, for at most 10 s: until the server ends the connection
    std::atomic<bool> cutOff{false};
    std::thread trickle([&] {
        const std::string header = std::string(200, 'x');
        for (char c : header) {
            pollfd p{slow, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 || send(slow, &c, 1, MSG_NOSIGNAL) != 1) {
                cutOff = true;  // the server closed it (read gives end of file) or refuses more
                return;
            }
        }
    });

    // queued behind the slow client on the one worker; its own reads time out in 8 s
    httplib::Client next("127.0.0.1", server.port());
    next.set_read_timeout(8);
    auto reply = next.Get("/KovaltWebService/check_update.jsp");
    trickle.join();
    close(slow);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(cutOff.load()) << "the slow client was served to its end";
    server.stop();
}
