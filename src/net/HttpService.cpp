/*
 * Builds GET and POST requests from an address and a parameter dictionary and runs them on the
 * shared HTTP client, with a completion or blocking. The asynchronous sends meet in start(), which
 * makes one HttpServiceResponse per transfer and lets the completion carry it to the outcome. The
 * blocking ones meet in perform(), which returns the reply or fills the caller's error. The JSON
 * forms take the text reply on through deserializeJSON.
 */
#include "net/HttpService.h"

#include "net/HttpServiceResponse.h"
#include "net/NetLog.h"
#include "net/ServiceActions.h"
#include "platform/net/HttpClient.h"

namespace qy {

namespace {

// Every entry goes into the form through stringValue(), whereas the query of a GET skips values
// that are not text.
void addForm(platform::HttpRequest& request, const platform::Value& params) {
    for (const auto& [name, value] : params.entries()) request.setPostValue(name, value.stringValue());
}

ServiceError transportError(const platform::HttpError& e) {
    return ServiceError{ServiceError::Kind::Transport, e.code, e.message};
}

// Null parameters leave the address as it is; a dictionary without a text value still adds the
// bare "?".
std::string withQuery(const std::string& url, const platform::Value& params) {
    if (params.isNull()) return url;
    return url + "?" + HttpService::stringFromDictionary(params);
}

void start(platform::HttpRequest request, const std::string& url, std::shared_ptr<HttpServiceDelegate> delegate,
           std::shared_ptr<void> keep = nullptr) {
    // The bridge keeps a weak pointer and this function's own reference ends on return, so the
    // caller must have the delegate held elsewhere until the outcome.
    auto bridge = std::make_shared<HttpServiceResponse>(url, std::move(delegate));
    // A reply for a JSON receiver is parsed on the client's decoding thread, not the main loop.
    const bool parsed = bridge->wantsParsedReply();
    // A delegate that also takes text or bytes is given those first, so no parse is spent on its
    // reply.
    if (parsed)
        request.digest = [](platform::HttpReply& r) { r.parsed = HttpServiceResponse::parseReply(r.text, &r.parseError); };
    // The completion owns the bridge until the outcome; the bridge only points at the delegate.
    platform::HttpClient::shared().start(std::move(request),
        [bridge, parsed, keep = std::move(keep)](const platform::HttpReply* reply, const platform::HttpError* error) mutable {
            // One branch runs per completion; with neither a reply nor an error the delegate is
            // still told a failure, with code -1.
            if (reply && parsed) bridge->requestFinished(reply->text, reply->bytes, reply->parsed, reply->parseError);
            else if (reply) bridge->requestFinished(reply->text, reply->bytes);
            else if (error) bridge->requestFailed(transportError(*error));
            else bridge->requestFailed(ServiceError{ServiceError::Kind::Transport, -1, "no reply"});
            keep.reset();  // may free the sender: the last thing done
        });
}

// A returned reply means that the transfer succeeded; its HTTP status is not looked at here.
std::optional<platform::HttpReply> perform(const platform::HttpRequest& request, ServiceError* error) {
    platform::HttpReply reply;
    platform::HttpError e;
    if (!platform::HttpClient::shared().perform(request, reply, e)) {
        if (error) *error = transportError(e);
        return std::nullopt;
    }
    return reply;
}

platform::HttpRequest getRequest(const std::string& url, const platform::Value& params) {
    platform::HttpRequest request(withQuery(url, params));
    request.method = "GET";
    request.persistAuthentication = true;
    return request;
}

platform::HttpRequest postRequest(const std::string& url, const platform::Value& params) {
    platform::HttpRequest request(url);
    request.method = "POST";
    // Every post goes out as its action is declared: a commit is never sent twice, by
    // whichever path it was sent.
    request.commit = ServiceActions::sendsOnce(url);
    request.persistAuthentication = true;
    addForm(request, params);
    return request;
}

}  // namespace

void HttpService::asyncPostService(const std::string& url, const platform::Value& params,
                                   std::shared_ptr<HttpServiceDelegate> delegate) {
    start(postRequest(url, params), url, std::move(delegate));
}

void HttpService::asyncCommitService(const std::string& url, const platform::Value& params,
                                    std::shared_ptr<HttpServiceDelegate> delegate) {
    auto request = postRequest(url, params);
    // Must follow postRequest, which has just set the flag from the table: "common/busQuery" is
    // declared a query there, so its commit is false until this line makes it true.
    request.commit = true;
    start(std::move(request), url, std::move(delegate));
}

// Calls start() directly and not the virtual asyncPostService, so a subclass's override of that
// method does not run for these posts.
void HttpService::asyncPostServiceKeeping(const std::string& url, const platform::Value& params,
                                          std::shared_ptr<HttpServiceDelegate> delegate, std::shared_ptr<void> keep) {
    start(postRequest(url, params), url, std::move(delegate), std::move(keep));
}

void HttpService::asyncGetService(const std::string& url, const platform::Value& params,
                                  std::shared_ptr<HttpServiceDelegate> delegate) {
    // The request carries the query, but the bridge gets the bare address, and that is what the
    // delegate's callbacks receive.
    start(getRequest(url, params), url, std::move(delegate));
}

// Names are written unencoded, so they must already be fit for a query. With city as the text
// "A&B" and n as the number 5, the result is "city=A%26B".
std::string HttpService::stringFromDictionary(const platform::Value& params) {
    std::string out;
    for (const auto& [name, value] : params.entries()) {
        if (!value.isText()) continue;
        // Tests the output and not the position, so a skipped first entry leaves no leading "&".
        if (!out.empty()) out += "&";
        out += name + "=" + platform::urlEncode(value.text());
    }
    return out;
}

std::optional<platform::Bytes> HttpService::syncGetService(const std::string& url, const platform::Value& params, ServiceError* error) {
    auto request = getRequest(url, params);
    // Set for the blocking GETs alone; blocking posts keep the request's default timeout.
    request.timeoutSeconds = 30;
    auto reply = perform(request, error);
    if (!reply) return std::nullopt;
    for (const auto& [name, value] : reply->headers) netDebugLog(name + ": " + value);
    return reply->bytes;
}

// Blocking posts also go through postRequest, so the table of service actions decides their commit
// flag too.
std::optional<platform::Bytes> HttpService::syncPostService(const std::string& url, const platform::Value& params, ServiceError* error) {
    auto reply = perform(postRequest(url, params), error);
    if (!reply) return std::nullopt;
    return reply->bytes;
}

std::optional<std::string> HttpService::syncGetTextService(const std::string& url, const platform::Value& params, ServiceError* error) {
    auto request = getRequest(url, params);
    request.timeoutSeconds = 30;
    auto reply = perform(request, error);
    if (!reply) return std::nullopt;
    return reply->text;
}

std::optional<platform::Bytes> HttpService::syncGetDataService(const std::string& url, const platform::Value& params, ServiceError* error) {
    return syncGetService(url, params, error);
}

std::optional<std::string> HttpService::syncPostTextService(const std::string& url, const platform::Value& params, ServiceError* error) {
    auto reply = perform(postRequest(url, params), error);
    if (!reply) return std::nullopt;
    return reply->text;
}

std::optional<platform::Bytes> HttpService::syncPostDataService(const std::string& url, const platform::Value& params, ServiceError* error) {
    return syncPostService(url, params, error);
}

// The target is called only with an object or an array; on any other text it stays untouched. The
// error is written on failure alone, so a caller reusing one must go by the returned bool.
bool HttpService::deserializeJSON(const std::string& text, JsonDeserializer& target, ServiceError* error) {
    std::string why;
    platform::Value json = HttpServiceResponse::parseReply(text, &why);
    if (json.isNull()) {
        if (error) *error = ServiceError{ServiceError::Kind::NotJson, -1, why};
        return false;
    }
    target.deserialize(json);
    return true;
}

bool HttpService::syncGetJson(JsonDeserializer& target, const std::string& url, const platform::Value& params, ServiceError* error) {
    auto text = syncGetTextService(url, params, error);
    // Tests the optional, not the string: a failed transfer keeps its Transport error, while an
    // empty reply goes on to the parser.
    return text && deserializeJSON(*text, target, error);
}

// False with a NotJson error comes after the server has answered, so the post may already have
// taken effect.
bool HttpService::syncPostJson(JsonDeserializer& target, const std::string& url, const platform::Value& params, ServiceError* error) {
    auto text = syncPostTextService(url, params, error);
    return text && deserializeJSON(*text, target, error);
}

}  // namespace qy
