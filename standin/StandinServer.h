#pragma once
// The stand-in for every outside party, on one loopback HTTP server: the operator's web
// services under "/KovaltWebService/", the operator's site pages at the root, and small
// placeholders for the ticket site, the ticket search page and the taxi web app.
//
// Runs on its own threads; every public method may be called from any thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Value.h"
#include "standin/Request.h"
#include "standin/StandinData.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace qy::standin {

// Ends every connection this process accepted on a loopback port. The HTTP library's workers
// sit out the keep-alive time on idle connections before they notice a stop; this lets them go
// at once (call it after the server's stop(), before joining its thread).
void shutDownAcceptedConnections(int port);

class Listener;

class StandinServer {
public:
    // Handlers run on a server thread. A result handler's value becomes the "result" of
    // the envelope; a reply handler answers the whole reply.
    using ResultHandler = std::function<platform::Value(const Request&)>;
    using ReplyHandler = std::function<Reply(const Request&)>;

    // Loads the sample data of the source tree and installs every module.
    StandinServer();
    explicit StandinServer(const std::string& dataDir);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Binds 127.0.0.1 on the given port (0: a free one) and serves on a thread of its own.
    bool start(int port = 0);
    // Worker threads (set before start): one serves a connection while it is kept alive, so
    // this bounds the connections served at once; the others wait in the listen queue (as
    // deep as the system allows) or for a worker, and while any wait, a reply ends its
    // connection and an idle kept-alive connection is closed. 32 by default, for tests that
    // open many; one app, whose client holds at most four transfers, needs far fewer.
    void setWorkerCount(size_t count) { m_workers = count > 0 ? count : 1; }
    // How long a connection may take to send a request (set before start): from the moment a
    // worker takes it up, or from the end of its last reply; and to take a reply, from its
    // first byte. The library times out each read alone, so a client sending a byte now and
    // then would otherwise keep its worker for good, and with every worker kept, all other
    // clients would wait. 3 s by default, longer than the 2 s an idle kept-alive connection
    // is kept.
    void setRequestTimeout(double seconds) { m_requestTimeout = seconds > 0 ? seconds : 3.0; }
    void stop();
    bool running() const { return m_running; }
    // For tests: accepted connections waiting for a worker now.
    size_t connectionsWaiting() const;
    int port() const { return m_port; }
    std::string baseUrl() const;         // "http://127.0.0.1:PORT"
    std::string webServiceRoot() const;  // baseUrl + "/KovaltWebService/"

    // Sample data.
    bool loadDataDir(const std::string& dir, std::string* error = nullptr);
    void setData(const std::string& name, platform::Value value);
    platform::Value data(const std::string& name) const;
    void updateData(const std::string& name, const std::function<void(platform::Value&)>& change);
    // Makes every list a person pages through (lines, transfer plans, notices, coaches,
    // bookings, teams, exams, fees, rides, ticket orders, departures, destinations, vehicles,
    // service items) at least `rows` long, from copies of its entries whose names are numbered,
    // and a service item's text a dozen times as long; a transfer plan changes at a station
    // with a long name, and a line with a timetable departs every 20 minutes all day.
    // For checks of long lists; the sample data is left as it is unless this is called.
    void lengthenLists(size_t rows);
    // Replaces "${baseUrl}" and "${webServiceRoot}" in sample texts with this server's addresses.
    std::string expand(const std::string& text) const;
    platform::Value expand(const platform::Value& value) const;

    // Web-service actions; module "" for the actions right under the root. A later
    // registration of the same name replaces the earlier one.
    void addAction(const std::string& module, const std::string& action, ResultHandler handler);
    void addReplyAction(const std::string& module, const std::string& action, ReplyHandler handler);
    // Site pages, by exact path (no query).
    void addPage(const std::string& path, const std::string& html);
    void addPageHandler(const std::string& path, ReplyHandler handler);
    // Pages under a path prefix (e.g. one page per notice id); the longest prefix wins.
    void addPagePrefix(const std::string& prefix, ReplyHandler handler);

    // Recording: the newest 2000 requests, bodies cut at 64 kB (form fields come from the
    // whole body). requestCount() counts every request since the last clear.
    std::vector<Request> requests() const;
    // Requests whose action is the given name, or "module/action" when the name holds a "/".
    std::vector<Request> requestsFor(const std::string& action) const;
    size_t requestCount() const;
    void clearRequests();
    // How many requests the record keeps (2000 unless set; 0 keeps none, and the count still
    // counts): a long run that reads no record need not hold one.
    void setRecordLimit(size_t limit);
    // Waits until at least n requests have been recorded in all; false after the time-out.
    bool waitForRequests(size_t n, double seconds) const;
    // Called for each request as it is recorded (the program prints a line).
    void setRequestObserver(std::function<void(const Request&)> observer);

    // Lines meant for the person running the stand-in (a verification code "sent" to a
    // phone); dropped unless a log is set.
    void setLog(std::function<void(const std::string&)> log);
    void log(const std::string& line) const;

    // Faults, by action name or "module/action"; a page's name is its last path word. A new
    // fault for an action leaves the requests it already holds held (a test lets later ones
    // through while an earlier one waits).
    void setFault(const std::string& action, Fault fault);
    // Clears every fault and lets every held request go on.
    void clearFaults();
    // Holds the replies of an action (only those carrying the given fields, when any) until
    // releaseReplies; shorthand for a fault that only holds.
    void holdReplies(const std::string& action, Fields onlyWhen = {});
    // Lets the held requests of an action (every action for "") go on to the rest of their
    // fault, and stops holding later ones.
    void releaseReplies(const std::string& action = "");
    // Requests waiting in a hold now, of an action or of all ("").
    size_t heldCount(const std::string& action = "") const;
    // Holds every later request that no fault names, whatever its address, until
    // releaseReplies("") lets them all go (and ends this): a person's step that does not wait
    // for what it starts.
    void holdEverything();

private:
    void installRoutes();
    void handle(const httplib::Request& req, httplib::Response& res);
    Request record(const httplib::Request& req);
    Reply dispatch(const Request& request);
    struct Held {
        std::string key;
        bool released = false;
        bool counted = false;  // its reply is made: heldCount() counts it from then on
    };
    void markReplyMade(const std::shared_ptr<Held>& held);
    bool faultFor(const Request& request, Fault& fault, std::shared_ptr<Held>& held);
    bool waitWhileHeld(const std::shared_ptr<Held>& held);
    bool sleepUnlessStopped(double seconds);

    StandinData m_data;
    mutable std::mutex m_serverMutex;  // the server's making and ending, against connectionsWaiting()
    std::unique_ptr<Listener> m_server;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_port{0};
    double m_startedAt = 0;

    mutable std::mutex m_routesMutex;
    std::map<std::string, ReplyHandler> m_actions;  // "module/action"
    std::map<std::string, ReplyHandler> m_pages;
    std::map<std::string, ReplyHandler> m_prefixes;

    mutable std::mutex m_recordMutex;
    mutable std::condition_variable m_recorded;
    std::deque<Request> m_requests;  // the newest requests only
    size_t m_recordedCount = 0;
    size_t m_recordLimit = 2000;      // every request since the last clear
    std::function<void(const Request&)> m_observer;
    std::function<void(const std::string&)> m_log;

    mutable std::mutex m_faultMutex;
    std::map<std::string, Fault> m_faults;
    std::vector<std::shared_ptr<Held>> m_held;  // requests in a hold, not yet released
    std::condition_variable m_heldCv;
    bool m_dropHeld = false;  // the server stops: held requests are dropped
    bool m_holdEverything = false;

    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stopping = false;
    size_t m_workers = 32;
    double m_requestTimeout = 3.0;
};

// Installs every module's actions and pages; each module lives in a file of its own.
void installModules(StandinServer& server);
void installCommon(StandinServer& server);
// Module "bus": lines, stations, bus positions that move on every ask, nearby stations.
void installBus(StandinServer& server);
void installSitePages(StandinServer& server);
// Pictures under "/images/" (coach and vehicle photos).
void installImages(StandinServer& server);
// The charter and rental module "zcsys".
void installZcsys(StandinServer& server);
// Coach tickets ("wszf"), the ticket site's sign-in and search page, and the payment
// notify address ("/notify_url.aspx"), where the payment service's notice marks an order paid.
void installWszf(StandinServer& server);
// The taxi partner's web app.
void installTaxi(StandinServer& server);
// One of those pictures by file name ("coach1.png"), or a 404.
Reply pictureReply(const std::string& name);
// Module "jx": the driving schools, their logins and the coach photos beneath each school.
void installJx(StandinServer& server);
// Driving school: lesson booking and the student's bookings.
void installJxBooking(StandinServer& server);
// Driving school: teams, coaches, evaluations, exams, fees, shuttle rides, the payment page.
void installJxTeams(StandinServer& server);

}  // namespace qy::standin
