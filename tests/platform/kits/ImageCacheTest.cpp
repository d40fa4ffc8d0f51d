/*
 * Drives the shared image cache against the fixture's addresses and reads the outcome from a log
 * that several delegates write to. A download is answered from memory inside the call, or later,
 * once a transfer ends that waiters for the same address share. Because the cache is one shared
 * object, a setting changed by a test has to be put back before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/kits/ImageCache.h"
#include "tests/src/ui/ImageFixture.h"

using namespace platform;
using imagetest::ImageFixture;

namespace {

// Writes each answer as one line under its own name; the shared log shows the order across
// listeners.
class Listener : public ImageCacheFinishDelegate, public ImageCacheFailDelegate {
public:
    explicit Listener(std::string name, std::shared_ptr<std::vector<std::string>> log) : m_name(std::move(name)), m_log(std::move(log)) {}
    void webImageManager(ImageCache&, const std::shared_ptr<Image>& image, const std::string&) override {
        m_log->push_back(m_name + (image ? " image" : " no-image"));
        last = image;
    }
    void webImageManager(ImageCache&, const ImageCacheError& e, const std::string&) override {
        m_log->push_back(m_name + " fail " + std::to_string(e.kind));
    }
    std::shared_ptr<Image> last;

private:
    std::string m_name;
    std::shared_ptr<std::vector<std::string>> m_log;
};

using ImageCacheTest = ImageFixture;

TEST_F(ImageCacheTest, OneTransferServesEveryWaiterInOrderThenMemoryAnswersAtOnce) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto a = std::make_shared<Listener>("a", log), b = std::make_shared<Listener>("b", log),
         c = std::make_shared<Listener>("c", log);
    std::string u = url("/images/car1.png");
    auto& cache = ImageCache::shared();
    cache.download(u, a);
    cache.download(u, b);
    cache.download(u, c);
    // c withdraws before any answer; the transfer goes on for a and b.
    cache.cancelForDelegate(c.get());
    EXPECT_TRUE(log->empty());
    ASSERT_TRUE(waitFor([&] { return log->size() == 2; }));
    EXPECT_EQ(*log, (std::vector<std::string>{"a image", "b image"}));
    // Runs on after the two answers, so that a stray third one would have time to appear.
    ASSERT_TRUE(settle());
    EXPECT_EQ(log->size(), 2u) << "a cancelled delegate hears nothing";
    EXPECT_EQ(requestsFor("/images/car1.png"), 1u);
    ASSERT_TRUE(a->last);
    EXPECT_EQ(a->last->size(), (Size{160, 100}));
    EXPECT_GT(cache.memoryBytes(), 0u);

    // in memory now: answered inside the call, no new request
    cache.download(u, c);
    // Nothing waits between the call and this check, so an answer that came later would fail it.
    EXPECT_EQ(log->back(), "c image");
    EXPECT_EQ(requestsFor("/images/car1.png"), 1u);
    // refresh goes to the network again; removing the key does the same for later asks
    cache.download(u, c, ImageCacheRefreshCached);
    // Four lines by now: a, b, and c twice.
    ASSERT_TRUE(waitFor([&] { return requestsFor("/images/car1.png") == 2 && log->size() == 4; }));
    cache.removeImageForKey(u);
    EXPECT_FALSE(cache.imageFromKey(u));
}

TEST_F(ImageCacheTest, FailuresAreReportedAndRefusedLaterUnlessRetried) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto l = std::make_shared<Listener>("l", log);
    auto& cache = ImageCache::shared();
    // The number after fail is the error kind: 0 for an unusable address, 1 for no connection, 2
    // for a bad status, 3 for an address that failed before. Data that is no picture arrives as an
    // answer with a null image instead.
    struct Case {
        std::string address;
        std::string expected;
    } cases[] = {
        {url("/images/missing.png"), "l fail 2"},                 // 404
        {"http://127.0.0.1:1/images/coach1.png", "l fail 1"},     // nobody listening
        {url("/images-broken/not-a-picture.png"), "l no-image"},  // not a picture
        {"not an address", "l fail 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        log->clear();
        cache.download(c.address, l);
        ASSERT_TRUE(waitFor([&] { return !log->empty(); }));
        EXPECT_EQ(log->front(), c.expected);
    }
    // failed before: refused at once, no request
    size_t before = requestsFor("/images/missing.png");
    log->clear();
    cache.download(url("/images/missing.png"), l);
    // Checked without waiting: the refusal comes inside the call.
    EXPECT_EQ(*log, (std::vector<std::string>{"l fail 3"}));
    EXPECT_EQ(requestsFor("/images/missing.png"), before);
    // unless asked to retry
    cache.download(url("/images/missing.png"), l, ImageCacheRetryFailed);
    // Two lines: the refusal above and the answer to the retry.
    ASSERT_TRUE(waitFor([&] { return log->size() == 2; }));
    EXPECT_EQ(requestsFor("/images/missing.png"), before + 1);
}

TEST_F(ImageCacheTest, LowPriorityWaitsWhileTheUserTouchesAndADeadDelegateIsSkipped) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto& cache = ImageCache::shared();
    cache.setUserInteracting(true);
    auto l = std::make_shared<Listener>("low", log);
    cache.download(url("/images/car2.png"), l, ImageCacheLowPriority);
    RunLoop::main().runUntilIdle();  // a transfer would have started by now
    EXPECT_EQ(cache.transfersStarted(), 0u);
    EXPECT_TRUE(log->empty());
    cache.setUserInteracting(false);
    ASSERT_TRUE(waitFor([&] { return !log->empty(); }));
    EXPECT_EQ(log->front(), "low image");

    // a delegate that went away before its answer is simply not called
    {
        // The listener's last reference here ends with the block; if the cache kept it alive, a
        // second line would reach the log.
        auto gone = std::make_shared<Listener>("gone", log);
        cache.download(url("/images/car3.png"), gone);
    }
    ASSERT_TRUE(waitFor([&] { return cache.imageFromKey(url("/images/car3.png")) != nullptr; }))
        << "the picture still lands in memory";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log->size(), 1u);
}

TEST_F(ImageCacheTest, MemoryStaysWithinItsLimitDroppingTheOldestFirst) {
    auto& cache = ImageCache::shared();
    auto pic = [] { return Image::create(100, 100, 1); };  // 40000 bytes each
    // Room for two pictures but not three: 80000 bytes fit, 120000 do not.
    cache.setMemoryLimit(100000);
    cache.storeImage(pic(), "http://x/1");
    cache.storeImage(pic(), "http://x/2");
    EXPECT_TRUE(cache.imageFromKey("http://x/1"));
    cache.storeImage(pic(), "http://x/3");
    // The first went although it was just looked up, so age counts from storing and not from use.
    EXPECT_FALSE(cache.imageFromKey("http://x/1"));
    EXPECT_TRUE(cache.imageFromKey("http://x/2") && cache.imageFromKey("http://x/3"));
    EXPECT_EQ(cache.memoryBytes(), 80000u);
    // The limit outlives the test in the shared cache, so it is raised again for the tests that
    // follow.
    cache.setMemoryLimit(48u << 20);
}

}  // namespace
