/*
 * Answers lookups on a recorded request and builds the replies handlers return. Each lookup walks
 * an ordered field list from the front, so the first of several equal names wins and a missing one
 * gives "". The envelope and failure replies share one writer for their JSON text, while the other
 * factories take a ready body and set the status and content type around it.
 */
#include "standin/Request.h"

#include <algorithm>
#include <cctype>

namespace qy::standin {

namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for negative values, which bytes from 0x80
               // up become where char is signed.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string fieldValue(const Fields& fields, const std::string& name) {
    for (const auto& [k, v] : fields)
        if (k == name) return v;
    return {};
}

bool hasField(const Fields& fields, const std::string& name) {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
}

std::string Request::field(const std::string& name) const {
    // Presence decides, not content: with "a=" in the form and "a=1" in the query, the answer is
    // "".
    if (hasField(form, name)) return fieldValue(form, name);
    return fieldValue(queryFields, name);
}

bool Request::has(const std::string& name) const { return hasField(form, name) || hasField(queryFields, name); }

std::string Request::cookie(const std::string& name) const { return fieldValue(cookies, name); }

std::string Request::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (equalsIgnoreCase(k, name)) return v;
    return {};
}

namespace {
// Written by hand because a dictionary Value drops none members, and the envelope keeps
// "result" present (as null) even when there is nothing to return.
std::string envelopeText(const platform::Value& result, const std::string& status, const std::string& error,
                         const std::string& errorCode) {
    return "{\"status\":" + platform::Value(status).toJson() +
           ",\"result\":" + (result.isNull() ? std::string("null") : result.toJson()) +
           ",\"error\":" + platform::Value(error).toJson() +
           ",\"errorCode\":" + platform::Value(errorCode).toJson() + "}";
}
}  // namespace

Reply Reply::envelope(platform::Value result) {
    Reply r;
    r.body = envelopeText(result, "200", "", "0");
    return r;
}

Reply Reply::failure(const std::string& error, const std::string& errorCode, int httpStatus) {
    Reply r;
    r.httpStatus = httpStatus;
    // The error code also fills the envelope's status, independently of the HTTP status:
    // failure("x", "7") sends "7" in both members over HTTP 200.
    r.body = envelopeText(platform::Value(), errorCode, error, errorCode);
    return r;
}

Reply Reply::json(const platform::Value& object, int httpStatus) {
    Reply r;
    r.httpStatus = httpStatus;
    r.body = object.toJson();
    return r;
}

Reply Reply::html(const std::string& html, int httpStatus) {
    Reply r;
    r.httpStatus = httpStatus;
    r.contentType = "text/html; charset=utf-8";
    r.body = html;
    return r;
}

Reply Reply::text(const std::string& text, int httpStatus) {
    Reply r;
    r.httpStatus = httpStatus;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text;
    return r;
}

}  // namespace qy::standin
