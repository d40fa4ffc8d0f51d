#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
