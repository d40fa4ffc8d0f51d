#pragma once
// A fresh app home in a scratch folder for one test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/AppHome.h"
#include "platform/core/SaveQueue.h"
#include "tests/harness/ScratchFolder.h"

namespace coretest {

inline std::string makeTempDir() { return qy::testing::makeScratchFolder("qycore"); }

class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = makeTempDir();
        ASSERT_FALSE(m_root.empty());
        platform::AppHome::setRoot(m_root);
    }
    void TearDown() override {
        // What a test saved is written before its home goes, and nothing carries over.
        platform::SaveQueue::shared().flush();
        platform::SaveQueue::shared().reset();
        std::error_code ec;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_root, ec);
    }
    std::string path(const std::string& rel) const { return m_root + "/" + rel; }
    std::string m_root;
};

}  // namespace coretest
