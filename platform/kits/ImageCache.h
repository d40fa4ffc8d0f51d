#pragma once
// The image cache: downloads pictures by address through the HTTP client (GET), decodes them
// on a worker thread of its own, keeps them in memory by address, and reports to delegates on
// the main loop.
//
// A picture already in memory is reported at once, inside download(). An address that
// failed before is refused at once unless RetryFailed is given. Several delegates waiting
// for one address share one transfer and hear in the order they asked. A delegate hears
// about a download exactly once (finish or failure) unless it is cancelled first.
// Main loop only (the worker is internal).

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class Image;
class ImageCache;

struct ImageCacheError {
    enum Kind { BadAddress, Transport, HttpStatus, RefusedFailedBefore };
    Kind kind = Transport;
    int code = 0;  // the client's code, or the HTTP status
    std::string message;
    std::string description() const { return "ImageCacheError(" + std::to_string(code) + "): " + message; }
};

class ImageCacheDelegate {
public:
    virtual ~ImageCacheDelegate() = default;
};

// A download finished: the picture (none when the reply was not a picture) and its address.
class ImageCacheFinishDelegate : public virtual ImageCacheDelegate {
public:
    virtual void webImageManager(ImageCache& manager, const std::shared_ptr<Image>& image, const std::string& url) = 0;
};

// A download failed; url is the address it was for.
class ImageCacheFailDelegate : public virtual ImageCacheDelegate {
public:
    virtual void webImageManager(ImageCache& manager, const ImageCacheError& error, const std::string& url) = 0;
};

enum ImageCacheOptions : unsigned {
    ImageCacheDefault = 0,
    ImageCacheRetryFailed = 1 << 0,
    // Waits while the user is touching or scrolling (setUserInteracting).
    ImageCacheLowPriority = 1 << 1,
    // Memory only; this cache has no disk store, so it is always so.
    ImageCacheCacheMemoryOnly = 1 << 2,
    // Accepted; pictures are delivered whole.
    ImageCacheProgressiveDownload = 1 << 3,
    // Fetch again even when the picture is in memory.
    ImageCacheRefreshCached = 1 << 4,
};

class ImageCache {
public:
    static ImageCache& shared();

    void download(const std::string& url, const std::shared_ptr<ImageCacheDelegate>& delegate, unsigned options = 0);
    // Every waiting download of this delegate ends silently (the transfer itself may go on
    // and still fill the memory store). Safe from the delegate's destructor.
    void cancelForDelegate(const ImageCacheDelegate* delegate);

    // The shared store.
    std::shared_ptr<Image> imageFromKey(const std::string& url) const;
    void storeImage(const std::shared_ptr<Image>& image, const std::string& url);
    void removeImageForKey(const std::string& url);
    void clearMemory();
    size_t memoryBytes() const { return m_bytes; }
    void setMemoryLimit(size_t bytes);

    // While the user touches or scrolls, low-priority transfers wait.
    void setUserInteracting(bool on);

    // Pictures being fetched or decoded: a download started and not yet told.
    size_t fetchesInFlight() const;

    // Tests.
    size_t transfersStarted() const { return m_transfersStarted; }
    size_t waitingCount() const;
    // Forgets everything, including failed addresses; late results of older transfers are dropped.
    void reset();

private:
    ImageCache() = default;
    struct Waiter {
        std::weak_ptr<ImageCacheDelegate> delegate;
        const ImageCacheDelegate* key = nullptr;
    };
    struct Fetch {
        std::vector<Waiter> waiters;
        bool started = false;
        bool lowPriority = true;  // until a normal request joins
    };
    void startTransfer(const std::string& url);
    void decoded(uint64_t generation, const std::string& url, std::shared_ptr<Image> image);
    void failed(uint64_t generation, const std::string& url, const ImageCacheError& error);
    void evict();

    std::map<std::string, Fetch> m_fetches;
    std::set<std::string> m_failed;
    std::map<std::string, std::shared_ptr<Image>> m_memory;
    std::list<std::string> m_order;  // least recently used first
    size_t m_bytes = 0;
    size_t m_limit = 48u << 20;
    bool m_interacting = false;
    uint64_t m_generation = 1;
    size_t m_transfersStarted = 0;
};

}  // namespace platform
