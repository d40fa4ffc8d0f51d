#pragma once
// Downloads pictures into memory by address: each address gets one growing byte buffer,
// filled by an ImageDowloader kept for the rest of the run.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace qy {

class ImageDowloader;

class MkqImageManager {
public:
    // The buffer of that address: the one already known, or a new empty one whose download
    // starts now. cacheAble is not looked at: every buffer is kept.
    static std::shared_ptr<platform::Bytes> downLoadImage(const std::string& url, bool cacheAble);
    // Forgets the address's buffer (a later ask downloads it again).
    static void clearCachedImage(const std::string& url);

    // The map downloaders append to (an entry is made when missing).
    static std::map<std::string, std::shared_ptr<platform::Bytes>>& imageMap();
    static const std::vector<std::shared_ptr<ImageDowloader>>& downloaders();
};

}  // namespace qy
