/*
 * Fetches pictures by address, decodes them off the main loop and keeps them in memory up to a
 * byte limit. A download is answered at once from memory or refused, or else it joins the one
 * fetch for its address; the reply goes to the decode thread, which posts the picture back to the
 * main loop to be stored and handed to the waiters. The cache's own maps have no lock, so the
 * decode thread must not touch them directly. A generation number ties each reply to the state it
 * was started in, so that reset can disown work still under way.
 */
#include "platform/kits/ImageCache.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

namespace platform {

namespace {

// Decoding a picture is the slow part: one worker thread does it, away from the main loop.
class DecodeQueue {
public:
    DecodeQueue() {
        RunLoop::main();  // made first, so it outlives this queue at exit
        m_thread = std::thread([this] { work(); });
    }
    ~DecodeQueue() {
        {
            // Set under the lock, so the worker cannot check the flag, miss the wake-up and then
            // sleep for good. The join waits for the task being run; tasks still queued are
            // dropped, as work looks at m_stop first.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    static DecodeQueue& shared() {
        static DecodeQueue queue;
        return queue;
    }
    void add(std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_cv.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_stop) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Run with the lock released, so add does not wait for a picture to be decoded.
            task();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};

bool isWebAddress(const std::string& url) {
    const std::string scheme = splitUrl(url).scheme;
    return scheme == "http" || scheme == "https";
}

// Four bytes a pixel, so 100 by 50 counts as 20000. Widened before multiplying, so a large picture
// does not overflow int. Removal subtracts this same figure, so a stored picture must keep its
// pixel size.
size_t imageBytes(const Image& img) { return size_t(img.pixelWidth()) * size_t(img.pixelHeight()) * 4; }

}  // namespace

ImageCache& ImageCache::shared() {
    // Never destroyed: image views owned by other process-long objects (the application
    // delegate's window) still cancel their downloads while the process exits.
    static ImageCache* cache = new ImageCache();
    return *cache;
}

// Bad addresses, pictures in memory and refusals are answered before this returns, so the delegate
// must be ready to be called from within its own request.
void ImageCache::download(const std::string& url, const std::shared_ptr<ImageCacheDelegate>& delegate, unsigned options) {
    if (!delegate) return;
    auto fail = [&](ImageCacheError e) {
        if (auto d = std::dynamic_pointer_cast<ImageCacheFailDelegate>(delegate)) d->webImageManager(*this, e, url);
    };
    if (!isWebAddress(url)) {
        fail({ImageCacheError::BadAddress, -1, "not a web address"});
        return;
    }
    // Memory is asked before the list of failures, so a picture already held is still served after
    // a refresh of it failed. Refreshing alone does not lift a refusal.
    if (!(options & ImageCacheRefreshCached)) {
        if (auto img = imageFromKey(url)) {
            if (auto d = std::dynamic_pointer_cast<ImageCacheFinishDelegate>(delegate)) d->webImageManager(*this, img, url);
            return;
        }
    }
    if (m_failed.count(url) && !(options & ImageCacheRetryFailed)) {
        fail({ImageCacheError::RefusedFailedBefore, -1, "failed before"});
        return;
    }
    auto& fetch = m_fetches[url];
    // Two views asking for one address share a transfer and are both called. The raw pointer is
    // only compared, in cancelForDelegate, which works even when the delegate is being destroyed
    // and can no longer be locked.
    fetch.waiters.push_back({delegate, delegate.get()});
    // Cleared before the test below, so an ordinary request also releases a fetch that was being
    // held back while the user interacts.
    if (!(options & ImageCacheLowPriority)) fetch.lowPriority = false;
    if (!fetch.started && !(fetch.lowPriority && m_interacting)) startTransfer(url);
}

void ImageCache::startTransfer(const std::string& url) {
    m_fetches[url].started = true;
    ++m_transfersStarted;
    HttpRequest request(url);
    request.method = "GET";
    request.timeoutSeconds = 15;
    // Taken now and compared on arrival: if reset moves the number from 3 to 4 meanwhile, a reply
    // carrying 3 is ignored.
    uint64_t generation = m_generation;
    HttpClient::shared().start(std::move(request), [url, generation](const HttpReply* reply, const HttpError* error) {
        auto& cache = ImageCache::shared();
        if (generation != cache.m_generation) return;
        if (error || !reply) {
            cache.failed(generation, url,
                         {ImageCacheError::Transport, error ? error->code : -1, error ? error->message : "no reply"});
            return;
        }
        if (reply->status < 200 || reply->status >= 300) {
            cache.failed(generation, url, {ImageCacheError::HttpStatus, int(reply->status), "HTTP status " + std::to_string(reply->status)});
            return;
        }
        // The task takes the bytes with it, since it runs after this callback and cannot count on
        // the reply still being there.
        DecodeQueue::shared().add([url, generation, bytes = reply->bytes] {
            auto image = Image::fromPng(bytes);
            RunLoop::main().post([url, generation, image] { ImageCache::shared().decoded(generation, url, image); });
        });
    });
}

void ImageCache::decoded(uint64_t generation, const std::string& url, std::shared_ptr<Image> image) {
    if (generation != m_generation) return;
    // Taken out of the map before any delegate is called: a delegate may ask for the same address
    // again, which then starts a new fetch instead of changing the waiters being walked here.
    auto node = m_fetches.extract(url);
    if (image) {
        m_failed.erase(url);
        storeImage(image, url);
    } else {
        // not a picture: remembered like a failure, so it is not fetched again unasked
        m_failed.insert(url);
    }
    if (node.empty()) return;
    for (auto& w : node.mapped().waiters) {
        auto d = std::dynamic_pointer_cast<ImageCacheFinishDelegate>(w.delegate.lock());
        // Bytes that are no picture arrive here as a finish with a null image, not through the
        // fail delegate.
        if (d) d->webImageManager(*this, image, url);
    }
}

void ImageCache::failed(uint64_t generation, const std::string& url, const ImageCacheError& error) {
    if (generation != m_generation) return;
    Log::debug("image", "download failed: " + url + " " + error.description());
    m_failed.insert(url);
    auto node = m_fetches.extract(url);
    if (node.empty()) return;
    for (auto& w : node.mapped().waiters) {
        auto d = std::dynamic_pointer_cast<ImageCacheFailDelegate>(w.delegate.lock());
        if (d) d->webImageManager(*this, error, url);
    }
}

// Only the waiting ends. The transfer goes on, and its picture is still stored for later requests.
void ImageCache::cancelForDelegate(const ImageCacheDelegate* delegate) {
    for (auto& [url, fetch] : m_fetches)
        std::erase_if(fetch.waiters, [delegate](const Waiter& w) { return w.key == delegate; });
}

// A fetch counts until its picture is decoded or it fails; those held back do not count.
size_t ImageCache::fetchesInFlight() const {
    size_t n = 0;
    for (auto& [url, fetch] : m_fetches) n += fetch.started ? 1 : 0;
    return n;
}

size_t ImageCache::waitingCount() const {
    size_t n = 0;
    for (auto& [url, fetch] : m_fetches) n += fetch.waiters.size();
    return n;
}

std::shared_ptr<Image> ImageCache::imageFromKey(const std::string& url) const {
    auto it = m_memory.find(url);
    return it == m_memory.end() ? nullptr : it->second;
}

void ImageCache::storeImage(const std::shared_ptr<Image>& image, const std::string& url) {
    if (!image) return;
    // Drops an older picture for the address first, so its bytes are not counted twice and the
    // address moves to the newest end of m_order.
    removeImageForKey(url);
    m_memory[url] = image;
    m_order.push_back(url);
    m_bytes += imageBytes(*image);
    evict();
}

void ImageCache::removeImageForKey(const std::string& url) {
    auto it = m_memory.find(url);
    if (it == m_memory.end()) return;
    m_bytes -= imageBytes(*it->second);
    m_memory.erase(it);
    m_order.remove(url);
}

void ImageCache::clearMemory() {
    m_memory.clear();
    m_order.clear();
    m_bytes = 0;
}

void ImageCache::setMemoryLimit(size_t bytes) {
    m_limit = bytes;
    evict();
}

// Goes by age of storing, as lookups do not reorder. With a limit of 100, storing 60 and then 50
// drops the 60; storing 120 next drops the 50 and keeps the 120.
void ImageCache::evict() {
    // the newest picture stays even when it alone is over the limit
    while (m_bytes > m_limit && m_order.size() > 1) removeImageForKey(m_order.front());
}

void ImageCache::setUserInteracting(bool on) {
    m_interacting = on;
    if (on) return;
    // Addresses are copied out first, because startTransfer works on m_fetches and a reply that
    // came straight back would remove an entry during the loop.
    std::vector<std::string> waiting;
    for (auto& [url, fetch] : m_fetches)
        if (!fetch.started) waiting.push_back(url);
    for (auto& url : waiting) startTransfer(url);
}

void ImageCache::reset() {
    // Waiters are dropped without being called. The generation only grows and the memory limit
    // stays as set.
    ++m_generation;
    m_fetches.clear();
    m_failed.clear();
    clearMemory();
    m_interacting = false;
    m_transfersStarted = 0;
}

}  // namespace platform
