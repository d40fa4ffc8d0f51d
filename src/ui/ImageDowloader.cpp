/*
 * Starts two independent fetches of one address: a GET whose bytes are appended to the shared
 * image map, and an image cache download whose success sets the finished flag. finished()
 * therefore tells of the cache's download, not of the bytes in the map. The address must be set
 * before beginDownload.
 */
#include "ui/ImageDowloader.h"

#include "ui/MkqImageManager.h"

namespace qy {

ImageDowloader::~ImageDowloader() {
    platform::ImageCache::shared().cancelForDelegate(static_cast<platform::ImageCacheDelegate*>(this));
}

std::shared_ptr<HttpService> ImageDowloader::httpService() {
    if (!m_httpService) m_httpService = std::make_shared<HttpService>();
    return m_httpService;
}

void ImageDowloader::beginDownload() {
    m_finished = false;
    // Needs the object to be owned by a shared_ptr already; otherwise shared_from_this throws.
    auto self = shared_from_this();
    httpService()->asyncGetService(m_imageUrl, platform::Value(), std::static_pointer_cast<HttpServiceDelegate>(self));
    // the cache's own fetch, straight from the network
    platform::ImageCache::shared().download(m_imageUrl, std::static_pointer_cast<platform::ImageCacheDelegate>(self),
                                            platform::ImageCacheRetryFailed | platform::ImageCacheRefreshCached);
}

void ImageDowloader::requestDataFinished(const platform::Bytes& data, const std::string& address) {
    // Indexing creates a null entry for a new address, which the next line fills; later data for
    // that address goes after what is there.
    auto& slot = MkqImageManager::imageMap()[address];
    if (!slot) slot = std::make_shared<platform::Bytes>();
    slot->insert(slot->end(), data.begin(), data.end());
}

void ImageDowloader::webImageManager(platform::ImageCache&, const std::shared_ptr<platform::Image>&, const std::string&) {
    m_finished = true;
}

// A failed cache download leaves the finished flag false.
void ImageDowloader::webImageManager(platform::ImageCache&, const platform::ImageCacheError&, const std::string&) {}

}  // namespace qy
