#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "tests/standin/Crowd.h"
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

namespace {

const std::string kCheckUpdate = "GET /KovaltWebService/check_update.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What comes on the connection within `seconds`, until a whole reply or its end.
Answer readReply(int fd, double seconds) {
    Answer answer;
    std::string received;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (!wholeReply(received, answer) && poll(&p, 1, int(seconds * 1000)) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, size_t(n));
    }
    return answer;
}

}  // namespace

// A crowd connecting at once is answered, every one of it and soon, by the stand-in's few
// workers, though each client keeps its connection after its reply: the connections wait in
// the listen queue rather than being turned away, and a reply ends its connection while others
// wait for a worker.
TEST(StandinCrowdTest, EveryOneOfTwoThousandSimultaneousRequestsIsAnswered) {
    const size_t crowd = crowdThatFits(2000);
    ASSERT_EQ(crowd, 2000u) << "the process may not open enough descriptors";
    StandinServer server;
    server.setRecordLimit(0);
    ASSERT_TRUE(server.start());
    const auto answers = fireCrowd(server.port(), crowd, kCheckUpdate, 15);
    size_t answered = 0;
    double slowest = 0;
    for (const auto& a : answers) {
        answered += a.status == 200 && !a.body.empty();
        slowest = std::max(slowest, a.seconds);
    }
    EXPECT_EQ(answered, crowd);
    EXPECT_EQ(server.requestCount(), crowd);
    std::printf("the last of %zu replies came after %.3f s\n", crowd, slowest);
    server.stop();
}

// With one worker: a connection kept after its reply holds the worker only until another
// comes, and a reply made while another waits tells its client the connection ends.
TEST(StandinCrowdTest, AKeptConnectionGivesItsWorkerToTheNextInLine) {
    StandinServer server;
    server.setWorkerCount(1);
    ASSERT_TRUE(server.start());
    auto request = [&] {
        const int fd = connectTo(server.port());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(send(fd, kCheckUpdate.data(), kCheckUpdate.size(), MSG_NOSIGNAL), ssize_t(kCheckUpdate.size()));
        return fd;
    };
    auto ended = [](int fd) {
        char byte;
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 1000) == 1 && recv(fd, &byte, 1, 0) == 0;
    };
    // well inside the 2 s an idle connection would otherwise be kept
    auto within = [](double seconds, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };

    const int first = request();
    const Answer alone = readReply(first, 2);
    EXPECT_EQ(alone.status, 200);
    EXPECT_EQ(alone.headers.find("Connection: close"), std::string::npos) << "no one waited: it may stay";

    // the next one is taken up at once (and held there), and the idle one ended
    server.holdReplies("check_update.jsp");
    const int second = request();
    ASSERT_TRUE(within(1, [&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(ended(first));

    // its reply is made while a third waits for the worker
    const int third = request();
    ASSERT_TRUE(within(1, [&] { return server.connectionsWaiting() == 1; }));
    server.releaseReplies();
    const Answer told = readReply(second, 2);
    EXPECT_EQ(told.status, 200);
    EXPECT_NE(told.headers.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(ended(second));
    EXPECT_EQ(readReply(third, 2).status, 200);
    for (int fd : {first, second, third}) close(fd);
    server.stop();
}
