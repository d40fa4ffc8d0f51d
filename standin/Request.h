#pragma once
// One request as the stand-in received it, kept for tests, and what a handler answers.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace qy::standin {

using Fields = std::vector<std::pair<std::string, std::string>>;

// First value of a name in an ordered field list ("" when missing).
std::string fieldValue(const Fields& fields, const std::string& name);
bool hasField(const Fields& fields, const std::string& name);

struct Request {
    std::string method;
    // Exactly as received: path with every slash, then "?" and the raw query when there is one.
    std::string target;
    std::string path;    // raw path part of the target
    std::string query;   // raw query part ("" when none)
    // Routing names; empty module for the actions that sit right under the root
    // ("check_update.jsp"). For site pages, action is the last path word.
    std::string module;
    std::string action;
    bool webService = false;
    Fields queryFields;   // decoded, in order
    Fields form;          // decoded URL-encoded body, in order
    Fields cookies;       // from the Cookie header, in order
    Fields headers;       // as received
    std::string body;
    double receivedAt = 0;  // seconds since the server started

    // Form field, else query field ("" when neither has it).
    std::string field(const std::string& name) const;
    bool has(const std::string& name) const;
    std::string cookie(const std::string& name) const;
    std::string header(const std::string& name) const;  // case-insensitive name
};

struct Reply {
    int httpStatus = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    Fields headers;  // extra headers, e.g. Set-Cookie

    // The services' envelope: {"status", "result", "error", "errorCode"}.
    static Reply envelope(platform::Value result);
    static Reply failure(const std::string& error, const std::string& errorCode, int httpStatus = 200);
    // Any JSON object as the whole reply (the version check answers at top level).
    static Reply json(const platform::Value& object, int httpStatus = 200);
    static Reply html(const std::string& html, int httpStatus = 200);
    static Reply text(const std::string& text, int httpStatus = 200);
};

// Per-action misbehaviour for tests. Several may be combined: a hold comes first, then the
// delay.
struct Fault {
    double delaySeconds = 0;
    bool dropConnection = false;       // the client sees a transport error
    bool notJson = false;              // an HTML error page with status 200
    bool http500WithJsonBody = false;  // the normal JSON reply, but with HTTP status 500
    // Only requests carrying every one of these fields with these values (e.g. one direction).
    Fields onlyWhen{};
    // Matching requests wait unanswered until the test releases them (StandinServer::
    // releaseReplies) or the server stops, which drops them: a reply stays in flight for
    // exactly as long as a test needs, without a real delay to wait out. The reply is made
    // when the request comes, so it carries the data of that moment.
    bool hold = false;
    // The request is recorded and its connection closed without a byte of reply, as a server
    // that acted on it and fell over: over a kept connection a client sends a request again
    // unless it is sent once.
    bool closeUnanswered = false;
};

}  // namespace qy::standin
