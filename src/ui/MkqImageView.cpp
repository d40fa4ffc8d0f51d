#include "ui/MkqImageView.h"

#include <algorithm>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

QY_REGISTER_VIEW(MkqImageView)

namespace {
std::vector<std::string>& cachedUrls() {
    static std::vector<std::string> urls;
    return urls;
}
}  // namespace

MkqImageView::MkqImageView() { initial(); }

MkqImageView::MkqImageView(platform::Rect frame) : platform::ImageView(frame) { initial(); }

MkqImageView::~MkqImageView() {
    platform::ImageCache::shared().cancelForDelegate(static_cast<platform::ImageCacheDelegate*>(this));
}

void MkqImageView::setDefaultImage(std::shared_ptr<platform::Image> image) {
    m_defaultImage = std::move(image);
    initial();
}

void MkqImageView::initial() {
    if (!image()) setImage(m_defaultImage);
}

void MkqImageView::setImageURL(const std::string& url) {
    if (url == m_imageURL) {
        // The same address again (a reused row) starts nothing, but the picture may have been
        // cleared meanwhile: what was loaded for it, else the default, shows again.
        if (m_loadedImage) setImage(m_loadedImage);
        else initial();
        return;
    }
    if (m_downloading) platform::ImageCache::shared().cancelForDelegate(static_cast<platform::ImageCacheDelegate*>(this));
    m_imageURL = url;
    refreshImage();
}

void MkqImageView::refreshImage() {
    m_loadedImage.reset();
    m_imageData.clear();
    m_downloading = false;
    initial();
    if (!m_imageURL.empty()) beginDownLoadImage();
}

void MkqImageView::beginDownLoadImage() {
    if (m_loadedImage) {
        setImage(m_loadedImage);
        return;
    }
    if (m_imageURL.empty()) return;
    // a view not held by anyone cannot be called back
    auto self = std::dynamic_pointer_cast<MkqImageView>(weak_from_this().lock());
    if (!self) return;
    m_downloading = true;
    std::string url = m_imageURL;
    if (auto d = std::dynamic_pointer_cast<MkqImageWillBeginDelegate>(imageDelegate())) d->asynImageWillBegin(url, *this);
    // the delegate may have re-aimed the view meanwhile
    if (url != m_imageURL) return;
    platform::ImageCache::shared().download(url, std::static_pointer_cast<platform::ImageCacheDelegate>(self),
                                            kDownloadOptions);
}

void MkqImageView::requestImageRefresh() {
    platform::ImageCache::shared().removeImageForKey(m_imageURL);
    refreshImage();
}

void MkqImageView::webImageManager(platform::ImageCache&, const std::shared_ptr<platform::Image>& picture,
                                   const std::string& url) {
    if (url != m_imageURL) {
        // An answer for an address this view has moved away from: never shown, never reported
        // as if it were the current one, and the current download keeps running.
        if (m_imageURL.empty()) setImage(m_defaultImage);
        return;
    }
    m_downloading = false;
    // keeps the view alive through the callbacks, which may drop it
    auto keep = weak_from_this().lock();
    auto delegate = imageDelegate();
    if (auto d = std::dynamic_pointer_cast<MkqImageDidFinishedWithImageDelegate>(delegate))
        d->asynImageDidFinished(url, *this, picture);
    else if (auto d2 = std::dynamic_pointer_cast<MkqImageDidFinishedDelegate>(delegate))
        d2->asynImageDidFinished(url, *this);
    if (url != m_imageURL) return;  // re-aimed from the callback
    if (picture) {
        m_loadedImage = picture;
        setImage(picture);
    } else if (auto d = std::dynamic_pointer_cast<MkqImageFinishedErrorDelegate>(imageDelegate())) {
        d->asynImageFinished(url, *this, nullptr);
    }
}

void MkqImageView::webImageManager(platform::ImageCache&, const platform::ImageCacheError& error, const std::string& url) {
    if (url != m_imageURL) return;
    m_downloading = false;
    auto keep = weak_from_this().lock();
    MkqImageError e{error.code, error.message};
    if (auto d = std::dynamic_pointer_cast<MkqImageFinishedErrorDelegate>(imageDelegate())) d->asynImageFinished(url, *this, &e);
}

void MkqImageView::requestDataFinished(const platform::Bytes& /*data*/, const std::string& /*address*/) {
    auto picture = platform::Image::fromPng(m_imageData);
    if (!picture) return;  // bytes that are no picture leave the view as it is
    m_loadedImage = picture;
    setImage(picture);
}

void MkqImageView::putCachedUrl(const std::string& url) {
    auto& urls = cachedUrls();
    if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(url);
}

void MkqImageView::clearCache() {
    for (auto& url : cachedUrls()) platform::ImageCache::shared().removeImageForKey(url);
}

}  // namespace qy
