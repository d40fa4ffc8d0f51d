/*
 * Keeps one byte buffer per address and starts a downloader the first time an address is asked
 * for. Callers share the buffer itself, so it may still be empty when they receive it.
 */
#include "ui/MkqImageManager.h"

#include "ui/ImageDowloader.h"

namespace qy {

namespace {
std::vector<std::shared_ptr<ImageDowloader>>& downloaderList() {
    static std::vector<std::shared_ptr<ImageDowloader>> list;
    return list;
}
}  // namespace

std::map<std::string, std::shared_ptr<platform::Bytes>>& MkqImageManager::imageMap() {
    static std::map<std::string, std::shared_ptr<platform::Bytes>> map;
    return map;
}

const std::vector<std::shared_ptr<ImageDowloader>>& MkqImageManager::downloaders() { return downloaderList(); }

std::shared_ptr<platform::Bytes> MkqImageManager::downLoadImage(const std::string& url, bool /*cacheAble*/) {
    auto& map = imageMap();
    if (auto it = map.find(url); it != map.end()) return it->second;
    auto data = std::make_shared<platform::Bytes>();
    // Stored before the download begins, so that the downloader and any repeated request meet this
    // same buffer.
    map[url] = data;
    auto downloader = std::make_shared<ImageDowloader>();
    downloader->setImageUrl(url);
    downloaderList().push_back(downloader);
    downloader->beginDownload();
    return data;
}

// Callers that still hold the old buffer keep it; only the map lets go.
void MkqImageManager::clearCachedImage(const std::string& url) { imageMap().erase(url); }

}  // namespace qy
