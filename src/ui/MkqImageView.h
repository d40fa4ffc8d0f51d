#pragma once
// An image view that shows the picture at a web address. setImageURL asks the image cache
// for it and shows it when it arrives; until then the old picture (or the default one)
// stays. Only the address the view holds now counts: a late answer for an address it no
// longer shows is neither shown nor reported to the delegate.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/kits/ImageCache.h"
#include "platform/view/ImageView.h"
#include "ui/MkqImageDelegate.h"

namespace qy {

struct MkqImageError {
    int code = 0;
    std::string message;
};

class MkqImageView : public platform::ImageView,
                     public platform::ImageCacheFinishDelegate,
                     public platform::ImageCacheFailDelegate,
                     public HttpServiceDataDelegate {
    QY_VIEW_CLASS(MkqImageView, platform::ImageView)
public:
    // The options every download of the view uses: retry addresses that failed before, low
    // priority, memory only, progressive.
    static constexpr unsigned kDownloadOptions = platform::ImageCacheRetryFailed | platform::ImageCacheLowPriority |
                                                 platform::ImageCacheCacheMemoryOnly |
                                                 platform::ImageCacheProgressiveDownload;

    MkqImageView();
    explicit MkqImageView(platform::Rect frame);
    ~MkqImageView() override;

    const std::string& imageURL() const { return m_imageURL; }
    void setImageURL(const std::string& url);
    const std::shared_ptr<platform::Image>& defaultImage() const { return m_defaultImage; }
    void setDefaultImage(std::shared_ptr<platform::Image> image);
    std::shared_ptr<MkqImageDelegate> imageDelegate() const { return m_imageDelegate.lock(); }
    void setImageDelegate(std::weak_ptr<MkqImageDelegate> d) { m_imageDelegate = std::move(d); }
    const platform::Bytes& imageData() const { return m_imageData; }
    void setImageData(platform::Bytes data) { m_imageData = std::move(data); }

    // Shows the default picture when nothing is shown.
    void initial();
    // Forgets the loaded picture and asks again (the shown picture stays until a new one comes).
    void refreshImage();
    void beginDownLoadImage();
    // Drops the cached picture of the current address and fetches it again.
    void requestImageRefresh();
    bool isDownloading() const { return m_downloading; }

    // Process-wide list of addresses whose pictures clearCache drops from the image cache.
    static void putCachedUrl(const std::string& url);
    static void clearCache();

    // Image cache.
    void webImageManager(platform::ImageCache& manager, const std::shared_ptr<platform::Image>& image,
                         const std::string& url) override;
    void webImageManager(platform::ImageCache& manager, const platform::ImageCacheError& error,
                         const std::string& url) override;
    // A picture from raw bytes (imageData).
    void requestDataFinished(const platform::Bytes& data, const std::string& address) override;

private:
    std::string m_imageURL;
    std::shared_ptr<platform::Image> m_defaultImage;
    std::weak_ptr<MkqImageDelegate> m_imageDelegate;
    platform::Bytes m_imageData;
    std::shared_ptr<platform::Image> m_loadedImage;
    bool m_downloading = false;
};

}  // namespace qy
