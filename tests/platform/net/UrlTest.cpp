// Splitting an address into scheme, authority, host, path, query and fragment.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/Url.h"

namespace {

using platform::splitUrl;
using platform::UrlParts;

TEST(UrlTest, AddressesSplitIntoTheirParts) {
    struct Case {
        const char* url;
        const char* scheme;
        std::optional<std::string> authority;
        const char* host;
        const char* path;
        // In "?#" both parts are present and empty, which is not the same as an address without
        // them.
        std::optional<std::string> query, fragment;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"http://127.0.0.1:8080/KovaltWebService//jx/getTimes", "http", "127.0.0.1:8080", "127.0.0.1",
         "/KovaltWebService//jx/getTimes", none, none},
        {"HTTPS://User:pw@Taxi.Example:9091/app/?a=1&b=2#call#2", "https", "User:pw@Taxi.Example:9091",
         "Taxi.Example", "/app/", "a=1&b=2", "call#2"},
        {"Qingyu://safepay/?resultStatus%3D9000", "qingyu", "safepay", "safepay", "/", "resultStatus%3D9000", none},
        {"x://safepay?q", "x", "safepay", "safepay", "", "q", none},
        {"x://h#f?q", "x", "h", "h", "", none, "f?q"},  // a '?' after the '#' is the fragment's
        {"http://[::1]:80/p", "http", "[::1]:80", "[::1]", "/p", none, none},
        {"http://", "http", "", "", "", none, none},
        {"appinterface:notice#12", "appinterface", none, "", "notice", none, "12"},
        {"appinterface://https//pay.example/p", "appinterface", "https", "https", "//pay.example/p", none, none},
        {"tel:0532-1234", "tel", none, "", "0532-1234", none, none},
        {"about:blank", "about", none, "", "blank", none, none},
        // no scheme: a relative address, read as a path
        {"jx/getTimes?x=1", "", none, "", "jx/getTimes", "x=1", none},
        {"//cdn.example/x.js", "", "cdn.example", "cdn.example", "/x.js", none, none},
        {"/a:b", "", none, "", "/a:b", none, none},            // a ':' after a '/' is the path's
        {"1http://h/p", "", none, "", "1http://h/p", none, none},  // a scheme starts with a letter
        {"a b://h/p", "", none, "", "a b://h/p", none, none},
        {"://h/p", "", none, "", "://h/p", none, none},
        {"", "", none, "", "", none, none},
        {"?#", "", none, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const UrlParts parts = splitUrl(c.url);
        EXPECT_EQ(parts.scheme, c.scheme);
        // Two optionals are equal when both are unset or both hold equal text, so an unset
        // authority does not match an empty one.
        EXPECT_EQ(parts.authority, c.authority);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.query, c.query);
        EXPECT_EQ(parts.fragment, c.fragment);
    }
}

TEST(UrlTest, TheOriginIsSchemeAndAuthorityInLowerCase) {
    // The port stays and the authority is lowered here too, though splitUrl itself keeps its case.
    EXPECT_EQ(splitUrl("HTTP://Taxi.Example:9091/app?x#y").origin(), "http://taxi.example:9091");
    EXPECT_EQ(splitUrl("http://h").origin(), "http://h");
    EXPECT_EQ(splitUrl("tel:0532").origin(), "");      // no authority
    EXPECT_EQ(splitUrl("//h/p").origin(), "");          // no scheme
    EXPECT_EQ(splitUrl("not an address").origin(), "");
}

}  // namespace
