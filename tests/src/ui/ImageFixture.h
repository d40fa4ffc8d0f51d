#pragma once
// The stand-in serving its pictures on a free loopback port, a real clock for the network,
// and a fresh image cache for each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/draw/Image.h"
#include "platform/kits/ImageCache.h"
#include "platform/net/HttpClient.h"
#include "standin/StandinServer.h"

namespace imagetest {

class ImageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().setClock(std::make_shared<platform::MonotonicClock>());
        platform::ImageCache::shared().reset();
        ASSERT_TRUE(server.start(0));
    }
    void TearDown() override {
        platform::ImageCache::shared().reset();
        server.stop();
        platform::RunLoop::main().reset();
    }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }
    size_t requestsFor(const std::string& path) const {
        size_t n = 0;
        for (auto& r : server.requests())
            if (r.path == path) ++n;
        return n;
    }
    // Runs the loop until pred holds (network answers come from other threads).
    bool waitFor(const std::function<bool()>& pred, double seconds = 10) {
        return platform::RunLoop::main().runUntil(pred, seconds);
    }
    // Lets whatever is still in flight land (a reply, a late decode) and what it sets off run.
    bool settle() {
        const bool quiet = waitFor([] {
            return platform::HttpClient::shared().activeTransfers() == 0 && platform::HttpClient::shared().queuedTransfers() == 0 &&
                   platform::ImageCache::shared().fetchesInFlight() == 0 && platform::Image::decodesInFlight() == 0;
        });
        platform::RunLoop::main().runUntilIdle();
        return quiet;
    }

    qy::standin::StandinServer server;
};

// The stand-in's coach photos: blue-ish (coach1) and orange (coach2) fields.
inline uint32_t topLeftPixel(const platform::Image& img) { return img.pixel(0, 0) & 0xffffffu; }

}  // namespace imagetest
