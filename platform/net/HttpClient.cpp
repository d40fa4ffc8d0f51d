#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/net/Charset.h"

namespace platform {

namespace {

constexpr long kMaxRedirects = 16;
// Replies of at most this many bytes, received and decoded, are decoded and parsed on the main
// loop (well under a millisecond); the rest on the decoding thread, and freed there.
constexpr size_t kDecodedHere = 16 * 1024;

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Tests lower it; any thread may start a blocking transfer.
std::atomic<double> g_timeoutLimit{0};

long timeoutMillis(double seconds) {
    if (!(seconds > 0)) seconds = 10.0;  // zero, negative or NaN: the default
    if (double limit = g_timeoutLimit.load(); limit > 0) seconds = std::min(seconds, limit);
    double ms = std::ceil(seconds * 1000.0);
    return ms > 2.0e9 ? long(2000000000) : std::max(1L, long(ms));
}

// The reply bytes every transfer holds, against one limit: the main loop adds what it
// receives, the decoding thread what it inflates, and a reply's share goes when its transfer
// does (once its completion has run).
std::atomic<size_t> g_replyLimit{HttpClient::kReplyLimit};
std::atomic<size_t> g_replyBytesHeld{0};

class ReplyBudget {
public:
    ReplyBudget() = default;
    ReplyBudget(const ReplyBudget&) = delete;
    ReplyBudget& operator=(const ReplyBudget&) = delete;
    ~ReplyBudget() { give(m_held); }

    // Takes n more bytes; false, taking nothing, when that would pass the limit.
    bool take(size_t n) {
        const size_t limit = g_replyLimit.load();
        size_t held = g_replyBytesHeld.load();
        do {
            if (n > limit || held > limit - n) return false;
        } while (!g_replyBytesHeld.compare_exchange_weak(held, held + n));
        m_held += n;
        return true;
    }
    // Takes n bytes back that this reply held a moment ago, whatever the others took since.
    void takeBack(size_t n) {
        g_replyBytesHeld += n;
        m_held += n;
    }
    void giveAll() { give(m_held); }
    void give(size_t n) {
        n = std::min(n, m_held);
        m_held -= n;
        g_replyBytesHeld -= n;
    }

private:
    size_t m_held = 0;
};

// A body as it comes, in blocks that never move: each byte is copied once, on its way in,
// where a vector grown by appending copies the whole body again at each growth, on the main
// loop. A body whose length is announced gets one block of that length (as far as the reply
// limit goes), so it needs no joining.
class ReceivedBody {
public:
    // The length the reply announces (its Content-Length), before the first bytes.
    void expect(size_t length) { m_nextBlock = std::max<size_t>(1, std::min(length, g_replyLimit.load())); }
    void append(const uint8_t* data, size_t n) {
        m_size += n;
        while (n > 0) {
            if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(m_nextBlock);
                // later blocks grow with the body, so a large one comes in a few dozen
                m_nextBlock = std::min(std::max(m_nextBlock, kFirstBlock) * 2, kLargestBlock);
            }
            Bytes& block = m_blocks.back();
            const size_t room = std::min(n, block.capacity() - block.size());
            block.insert(block.end(), data, data + room);
            data += room;
            n -= room;
        }
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The whole body in one piece; joined, when it came in several blocks (on the decoding
    // thread for a large one).
    Bytes take() {
        Bytes out;
        if (m_blocks.size() == 1) {
            out = std::move(m_blocks.front());
        } else {
            out.reserve(m_size);
            for (const Bytes& block : m_blocks) out.insert(out.end(), block.begin(), block.end());
        }
        m_blocks.clear();
        m_size = 0;
        return out;
    }

private:
    // A small reply fits its first block: the replies decoded on the main loop come whole.
    static constexpr size_t kFirstBlock = kDecodedHere;
    static constexpr size_t kLargestBlock = size_t(1) << 20;
    std::vector<Bytes> m_blocks;
    size_t m_size = 0;
    size_t m_nextBlock = kFirstBlock;
};

// One request in flight: owns everything libcurl reads from or writes into while it runs,
// and then the reply until its completion has run.
struct Transfer {
    HttpRequest request{""};
    HttpClient::Completion completion;
    std::string body;
    CURL* easy = nullptr;  // while it runs
    ReceivedBody received;
    curl_slist* headerList = nullptr;
    HttpReply reply;
    ReplyBudget budget;
    bool tooLarge = false;
    std::string failure;  // what went wrong besides the transfer itself (told as the error)
    size_t encodingsUndone = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { curl_slist_free_all(headerList); }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->budget.take(n)) {
        t->tooLarge = true;
        return 0;  // makes libcurl stop with a write error
    }
    if (t->received.empty() && t->easy) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            t->received.expect(size_t(length));
    }
    t->received.append(reinterpret_cast<const uint8_t*>(data), n);
    return n;
}

enum class Decoded { Done, Failed, TooLongHere };

// Inflates a gzip or zlib body (raw deflate too, which some servers send as "deflate"), each
// piece counted against the budget before it is kept. Past `cap` bytes it stops, the body
// left as it was (TooLongHere).
Decoded inflateBody(Transfer& t, std::string& why, size_t cap) {
    const Bytes& in = t.reply.bytes;
    // The limit is on decoded bytes: from here what counts is what the body inflates to.
    t.budget.give(in.size());
    for (int windowBits : {15 + 32, -15}) {
        z_stream zs{};
        if (inflateInit2(&zs, windowBits) != Z_OK) {
            why = "out of memory";
            return Decoded::Failed;
        }
        Bytes out;
        zs.next_in = const_cast<Bytef*>(in.data());
        zs.avail_in = uInt(std::min(in.size(), size_t(UINT32_MAX)));
        std::array<uint8_t, 64 * 1024> chunk;
        int rc = Z_OK;
        bool tooLarge = false, tooLong = false;
        while (rc == Z_OK) {
            zs.next_out = chunk.data();
            zs.avail_out = uInt(chunk.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            const size_t made = chunk.size() - zs.avail_out;
            if (out.size() + made > cap) {
                tooLong = true;
                break;
            }
            if (made && !t.budget.take(made)) {
                tooLarge = true;
                break;
            }
            out.insert(out.end(), chunk.data(), chunk.data() + made);
        }
        const bool started = zs.total_out > 0;
        inflateEnd(&zs);
        if (tooLarge) {
            t.tooLarge = true;
            why = "reply too large";
            return Decoded::Failed;
        }
        if (tooLong) {
            t.budget.give(out.size());
            t.budget.takeBack(in.size());
            return Decoded::TooLongHere;
        }
        if (rc == Z_STREAM_END) {
            t.reply.bytes = std::move(out);
            return Decoded::Done;
        }
        // what was inflated before the stream turned out broken is no longer held
        t.budget.give(out.size());
        if (started || rc != Z_DATA_ERROR) break;
    }
    why = "bad content encoding";
    return Decoded::Failed;
}

// Undoes the body's content encodings (the last applied first) and decodes its text, then
// runs the request's digest; Failed with the reason when the body cannot be decoded. With a
// cap, a body that would pass it is left as it came (TooLongHere).
Decoded decodeReply(Transfer& t, std::string& why, size_t cap = SIZE_MAX) {
    if (!t.received.empty()) t.reply.bytes = t.received.take();
    std::string encodings;
    for (const auto& [name, value] : t.reply.headers)
        if (strcasecmp(name.c_str(), "Content-Encoding") == 0) encodings = encodings.empty() ? value : encodings + "," + value;
    std::vector<std::string> applied;
    for (size_t start = 0; start <= encodings.size();) {
        size_t end = std::min(encodings.find(',', start), encodings.size());
        std::string e = trim(std::string_view(encodings).substr(start, end - start));
        std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!e.empty() && e != "identity") applied.push_back(e);
        start = end + 1;
    }
    // the encodings a capped decoding undid already are not undone again
    for (auto it = applied.rbegin() + long(std::min(t.encodingsUndone, applied.size()));
         it != applied.rend() && !t.reply.bytes.empty(); ++it) {
        if (*it != "gzip" && *it != "x-gzip" && *it != "deflate") {
            why = "unsupported content encoding " + *it;
            return Decoded::Failed;
        }
        if (Decoded d = inflateBody(t, why, cap); d != Decoded::Done) return d;
        ++t.encodingsUndone;
    }
    if (t.reply.bytes.size() > cap) return Decoded::TooLongHere;
    t.reply.text = decodeText(t.reply.bytes, charsetFromContentType(t.reply.contentType));
    if (t.request.digest) t.request.digest(t.reply);
    return Decoded::Done;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or a 100 Continue): only the last one's headers count.
        t->reply.headers.clear();
        return n;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;
    if (t->reply.headers.size() < 1000)
        t->reply.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return n;
}

struct Credentials {
    std::string user;
    std::string password;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Form request

void HttpRequest::setPostValue(const std::string& name, const std::string& value) {
    for (auto& field : m_form) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    m_form.emplace_back(name, value);
}

std::string HttpRequest::encodedForm() const {
    std::string out;
    for (const auto& [name, value] : m_form) {
        if (!out.empty()) out += '&';
        out += urlEncode(name);
        out += '=';
        out += urlEncode(value);
    }
    return out;
}

std::string urlEncode(const std::string& s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string urlDecode(const std::string& s, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Client

struct HttpClient::Impl : PollSource {
    // Shared between the main loop's transfers and perform()'s blocking ones, which run on
    // other threads, so libcurl asks us to lock each kind of shared data.
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

    CURLM* multi = nullptr;

    mutable std::mutex mutex;  // guards the fields below (start() may come from any thread)
    std::deque<std::unique_ptr<Transfer>> queue;
    size_t active = 0;
    size_t decoding = 0;  // ended transfers whose completion is not posted yet
    bool stopping = false;

    std::mutex credentialsMutex;
    std::map<std::string, Credentials> credentials;  // by scheme://host:port; memory only

    // Main-loop state: the transfers in the multi handle, the sockets libcurl wants watched
    // and when it wants to be called back without socket activity (negative: never).
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    std::map<curl_socket_t, int> sockets;
    double timerDeadline = -1;

    // Ended transfers go here to be decoded, one at a time in the order they ended. Last
    // member: it goes first, finishing the reply in hand while the rest is still here.
    WorkQueue decoder{"replies"};

    Impl();
    ~Impl() override;
    void prepare(std::vector<pollfd>& fds, double& timeout) override;
    bool dispatch(const pollfd* fds, size_t count) override;
    void admit();
    bool collect();
    bool configure(CURL* easy, Transfer& t);
    void applyCredentials(CURL* easy, const HttpRequest& request);
    void finish(CURL* easy, CURLcode result, Transfer& t);
    void decodeAndDeliver(std::unique_ptr<Transfer> t, CURLcode result);
    void deliver(std::shared_ptr<Transfer> t, CURLcode result);

    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->shareLocks[size_t(data) % CURL_LOCK_DATA_LAST].lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* user) {
        static_cast<Impl*>(user)->shareLocks[size_t(data) % CURL_LOCK_DATA_LAST].unlock();
    }
    static int onSocket(CURL*, curl_socket_t s, int what, void* user, void*) {
        auto* self = static_cast<Impl*>(user);
        if (what == CURL_POLL_REMOVE) self->sockets.erase(s);
        else self->sockets[s] = what;
        return 0;
    }
    static int onTimer(CURLM*, long ms, void* user) {
        static_cast<Impl*>(user)->timerDeadline = ms < 0 ? -1 : realNow() + double(ms) / 1000.0;
        return 0;
    }
    static double realNow() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

HttpClient::Impl::Impl() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);

    multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 0L);
    // Keep connections open between replies so the next request skips the handshake.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 16L);
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    // The transfers run on the main loop's own wait: no thread hand-offs on the way.
    RunLoop::main().addSource(this);
}

HttpClient::Impl::~Impl() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    RunLoop::main().removeSource(this);
    // Whatever is still queued or running at exit gets no outcome: nobody is left to hear it.
    queue.clear();
    for (auto& [easy, t] : running) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    running.clear();
    curl_multi_cleanup(multi);
    curl_share_cleanup(share);
}

void HttpClient::Impl::admit() {
    std::vector<std::unique_ptr<Transfer>> admitted;
    {
        std::lock_guard lock(mutex);
        while (active < 4 && !queue.empty()) {
            admitted.push_back(std::move(queue.front()));
            queue.pop_front();
            ++active;
        }
    }
    for (auto& t : admitted) {
        // A new easy handle per transfer: nothing carries over from the last request (a
        // reset handle would also leak its cookie file entry), while the connections stay
        // in the multi handle's cache.
        CURL* easy = curl_easy_init();
        const char* refused = !easy ? "out of memory" : nullptr;
        if (easy && !configure(easy, *t)) refused = "unsupported method";
        if (!refused) {
            CURL* key = easy;
            running.emplace(key, std::move(t));
            if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
                refused = "could not start";
                t = std::move(running[key]);
                running.erase(key);
            }
        }
        if (refused) {
            if (easy) curl_easy_cleanup(easy);
            {
                std::lock_guard lock(mutex);
                --active;
            }
            t->failure = refused;
            deliver(std::shared_ptr<Transfer>(std::move(t)), CURLE_OK);
        }
    }
}

void HttpClient::Impl::prepare(std::vector<pollfd>& fds, double& timeout) {
    admit();
    for (const auto& [s, what] : sockets) {
        short events = 0;
        if (what & CURL_POLL_IN) events |= POLLIN;
        if (what & CURL_POLL_OUT) events |= POLLOUT;
        fds.push_back(pollfd{s, events, 0});
    }
    if (timerDeadline >= 0) timeout = std::min(timeout, std::max(0.0, timerDeadline - realNow()));
}

bool HttpClient::Impl::dispatch(const pollfd* fds, size_t count) {
    bool did = false;
    int stillRunning = 0;
    for (size_t i = 0; i < count; ++i) {
        short r = fds[i].revents;
        if (!r) continue;
        int mask = 0;
        if (r & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
        if (r & POLLOUT) mask |= CURL_CSELECT_OUT;
        if (r & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
        curl_multi_socket_action(multi, fds[i].fd, mask, &stillRunning);
        did = true;
    }
    if (timerDeadline >= 0 && realNow() >= timerDeadline) {
        timerDeadline = -1;
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &stillRunning);
        did = true;
    }
    if (collect()) {
        // a finished transfer frees a slot: start the next one now, not at the next wait
        admit();
        did = true;
    }
    return did;
}

bool HttpClient::Impl::collect() {
    bool finishedAny = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        auto it = running.find(easy);
        if (it == running.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        finish(easy, result, *t);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        t->easy = nullptr;
        // A small reply costs less to decode than the hand-over to the decoding thread: it is
        // decoded here, unless replies before it are still being decoded (outcomes keep the
        // order their transfers ended in) or it inflates past the small size.
        bool here = false;
        {
            std::lock_guard lock(mutex);
            --active;
            here = decoding == 0 && (result != CURLE_OK || t->received.size() <= kDecodedHere);
            if (!here) ++decoding;
        }
        if (here && result == CURLE_OK && decodeReply(*t, t->failure, kDecodedHere) == Decoded::TooLongHere) {
            here = false;
            std::lock_guard lock(mutex);
            ++decoding;
        }
        if (here) {
            deliver(std::shared_ptr<Transfer>(std::move(t)), result);
        } else {
            decodeAndDeliver(std::move(t), result);
        }
        finishedAny = true;
    }
    return finishedAny;
}

void HttpClient::Impl::applyCredentials(CURL* easy, const HttpRequest& request) {
    if (!request.persistAuthentication) return;
    {
        // Most requests carry no credentials and none are kept: skip parsing the URL.
        std::lock_guard lock(credentialsMutex);
        if (credentials.empty() && request.url().find('@') == std::string::npos) return;
    }
    CURLU* u = curl_url();
    if (!u) return;
    if (curl_url_set(u, CURLUPART_URL, request.url().c_str(), 0) != CURLUE_OK) {
        curl_url_cleanup(u);
        return;
    }
    auto part = [&](CURLUPart which, unsigned flags) {
        char* p = nullptr;
        std::string out;
        if (curl_url_get(u, which, &p, flags) == CURLUE_OK && p) out = p;
        curl_free(p);
        return out;
    };
    std::string origin = part(CURLUPART_SCHEME, 0) + "://" + part(CURLUPART_HOST, 0) + ":" +
                         part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    std::string user = part(CURLUPART_USER, CURLU_URLDECODE);
    std::string password = part(CURLUPART_PASSWORD, CURLU_URLDECODE);
    curl_url_cleanup(u);

    std::lock_guard lock(credentialsMutex);
    if (!user.empty()) {
        credentials[origin] = Credentials{user, password};
        return;
    }
    auto it = credentials.find(origin);
    if (it == credentials.end()) return;
    curl_easy_setopt(easy, CURLOPT_USERNAME, it->second.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, it->second.password.c_str());
}

bool HttpClient::Impl::configure(CURL* easy, Transfer& t) {
    const HttpRequest& r = t.request;
    bool post = r.method == "POST";
    if (!post && r.method != "GET") return false;

    curl_easy_setopt(easy, CURLOPT_URL, r.url().c_str());
    // Only web addresses: an URL from a reply must not reach files or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // gzip only: offering every codec lets a server pick brotli, which costs it far more time
    // per small reply than the transfer itself. libcurl leaves the body as it came: it is
    // inflated on the decoding thread, not on the main loop.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    long ms = timeoutMillis(r.timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
    // libcurl reads up to a hundred buffers from a socket that stays readable in one call, one
    // main-loop task: with its 16 kB buffer a large reply on loopback came in tasks of 1.6 MB
    // and more (tens of milliseconds on a busy machine); 4 kB buffers keep a task to 400 kB.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 4096L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // libcurl (before 8.16) has no switch for its resend on a kept connection that died
    // unanswered; it only resends on a reused one, so a commit never takes one.
    if (r.commit) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);

    // Expect: 100-continue would cost a round trip on larger forms.
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    t.headerList = curl_slist_append(t.headerList, "Accept-Encoding: gzip");
    bool ownContentType = std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) {
        return strcasecmp(h.first.c_str(), "Content-Type") == 0;
    });
    if (post) {
        t.body = r.encodedForm();
        if (!ownContentType)
            t.headerList = curl_slist_append(
                t.headerList, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& [name, value] : r.headers) {
        // A line break would smuggle another header in.
        if (name.empty() || name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);
    applyCredentials(easy, r);
    return true;
}

void HttpClient::Impl::finish(CURL* easy, CURLcode result, Transfer& t) {
    if (result != CURLE_OK) return;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.reply.status = status;
    char* contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    t.reply.contentType = contentType ? contentType : "";
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    t.reply.effectiveUrl = url ? url : t.request.url();
}

void HttpClient::Impl::decodeAndDeliver(std::unique_ptr<Transfer> t, CURLcode result) {
    // Failures go the same way, so outcomes keep the order their transfers ended in.
    decoder.dispatch([this, t = std::shared_ptr<Transfer>(std::move(t)), result] {
        if (result == CURLE_OK) decodeReply(*t, t->failure);
        // Posted and no longer counted in one step: whoever sees the count drop finds the
        // completion in the main loop's queue, and the completion never sees itself counted.
        std::lock_guard lock(mutex);
        deliver(t, result);
        --decoding;
    });
}

void HttpClient::Impl::deliver(std::shared_ptr<Transfer> t, CURLcode result) {
    if (!t->completion) return;
    // The completion holds the transfer, and with it the reply's share of the budget, until
    // it has run.
    if (result == CURLE_OK && t->failure.empty()) {
        RunLoop::main().post([this, t]() mutable {
            auto completion = std::move(t->completion);
            completion(&t->reply, nullptr);
            // A large reply is freed on the decoding thread (what the completion kept of it
            // stays): freeing a large parsed reply would take the main loop milliseconds.
            t->budget.giveAll();
            if (t->reply.bytes.size() > kDecodedHere) decoder.dispatch([t = std::move(t)] {});
        });
        return;
    }
    auto error = std::make_shared<HttpError>();
    if (!t->failure.empty()) {
        error->code = t->tooLarge ? int(CURLE_WRITE_ERROR) : -1;
        error->message = t->failure;
    } else {
        error->code = int(result);
        error->message = t->tooLarge ? "reply too large"
                         : t->errorBuffer[0] ? std::string(t->errorBuffer)
                                             : std::string(curl_easy_strerror(result));
    }
    // a reply that failed is no outcome: nothing of it is kept
    t->reply = HttpReply();
    t->received = ReceivedBody();
    RunLoop::main().post([t, error] {
        auto completion = std::move(t->completion);
        completion(nullptr, error.get());
    });
}

HttpClient::HttpClient() {
    // The main loop must outlive this client: statics are destroyed in reverse order of
    // construction, and the client is one of the loop's sources until then.
    (void)RunLoop::main();
    m_impl = std::make_unique<Impl>();
}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

void HttpClient::start(HttpRequest request, Completion completion) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->completion = std::move(completion);
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->stopping) return;
        m_impl->queue.push_back(std::move(t));
    }
    // Admitted at the loop's next turn, never inside this call.
    RunLoop::main().wake();
}

bool HttpClient::perform(const HttpRequest& request, HttpReply& reply, HttpError& error) {
    Transfer t;
    t.request = request;
    CURL* easy = curl_easy_init();
    if (!easy) {
        error = HttpError{-1, "out of memory"};
        return false;
    }
    if (!m_impl->configure(easy, t)) {
        curl_easy_cleanup(easy);
        error = HttpError{-1, "unsupported method"};
        return false;
    }
    CURLcode result = curl_easy_perform(easy);
    if (result == CURLE_OK) m_impl->finish(easy, result, t);
    curl_easy_cleanup(easy);
    t.easy = nullptr;
    if (result != CURLE_OK) {
        error.code = int(result);
        error.message = t.tooLarge ? "reply too large"
                        : t.errorBuffer[0] ? std::string(t.errorBuffer)
                                           : std::string(curl_easy_strerror(result));
        return false;
    }
    if (decodeReply(t, t.failure) == Decoded::Failed) {
        error.code = t.tooLarge ? int(CURLE_WRITE_ERROR) : -1;
        error.message = t.failure;
        return false;
    }
    // the caller holds the reply from here: it no longer counts against the budget
    reply = std::move(t.reply);
    return true;
}

size_t HttpClient::activeTransfers() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->active + m_impl->decoding;
}

size_t HttpClient::queuedTransfers() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->queue.size();
}

void HttpClient::setTimeoutLimit(double seconds) { g_timeoutLimit = seconds > 0 ? seconds : 0; }

double HttpClient::timeoutLimit() const { return g_timeoutLimit.load(); }

void HttpClient::setReplyLimit(size_t bytes) { g_replyLimit = bytes > 0 ? bytes : kReplyLimit; }

size_t HttpClient::replyLimit() const { return g_replyLimit.load(); }

size_t HttpClient::replyBytesHeld() const { return g_replyBytesHeld.load(); }

void HttpClient::clearCookies() {
    CURL* easy = curl_easy_init();
    if (!easy) return;
    curl_easy_setopt(easy, CURLOPT_SHARE, m_impl->share);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

}  // namespace platform
