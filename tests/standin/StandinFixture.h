#pragma once
// A stand-in on a free loopback port and a plain HTTP client aimed at it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "platform/core/Value.h"
#include "standin/StandinServer.h"

namespace qy::standin::test {

class StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(0));
        client = std::make_unique<httplib::Client>(server.baseUrl());
        client->set_read_timeout(5);
    }
    void TearDown() override { server.stop(); }

    // A form post with fields in the given order; the path is used exactly as given.
    httplib::Result post(const std::string& path, const Fields& form = {}) {
        std::string body;
        for (const auto& [k, v] : form) {
            if (!body.empty()) body += "&";
            body += httplib::detail::encode_query_param(k) + "=" + httplib::detail::encode_query_param(v);
        }
        return client->Post(path.c_str(), body, "application/x-www-form-urlencoded; charset=utf-8");
    }
    // The path part of the web-service root, as the app's addresses start with it.
    std::string root() const { return "/KovaltWebService/"; }

    static platform::Value json(const httplib::Result& res) {
        return res ? platform::Value::fromJson(res->body) : platform::Value();
    }

    StandinServer server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace qy::standin::test
