#pragma once
// Fetches one address into the memory map of MkqImageManager: a GET through HttpService
// whose bytes are appended to the address's entry, and the image cache's own download of
// the same address, whose end marks the downloader finished.

#include <memory>
#include <string>

#include "net/HttpService.h"
#include "net/HttpServiceDelegate.h"
#include "platform/kits/ImageCache.h"

namespace qy {

class ImageDowloader : public HttpServiceDataDelegate,
                       public platform::ImageCacheFinishDelegate,
                       public platform::ImageCacheFailDelegate,
                       public std::enable_shared_from_this<ImageDowloader> {
public:
    ImageDowloader() = default;
    ~ImageDowloader() override;

    const std::string& imageUrl() const { return m_imageUrl; }
    void setImageUrl(std::string url) { m_imageUrl = std::move(url); }
    std::shared_ptr<HttpService> httpService();
    int index() const { return m_index; }
    void setIndex(int i) { m_index = i; }
    bool finished() const { return m_finished; }

    void beginDownload();

    void requestDataFinished(const platform::Bytes& data, const std::string& address) override;
    void webImageManager(platform::ImageCache& manager, const std::shared_ptr<platform::Image>& image,
                         const std::string& url) override;
    void webImageManager(platform::ImageCache& manager, const platform::ImageCacheError& error,
                         const std::string& url) override;

private:
    std::string m_imageUrl;
    std::shared_ptr<HttpService> m_httpService;
    int m_index = 0;
    bool m_finished = false;
};

}  // namespace qy
