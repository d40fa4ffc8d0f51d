#pragma once
// Callbacks of a web image view; all optional, each its own one-method interface. The
// address passed is always the view's current address.

#include <memory>
#include <string>

namespace platform {
class Image;
}

namespace qy {

class MkqImageView;
struct MkqImageError;

class MkqImageDelegate {
public:
    virtual ~MkqImageDelegate() = default;
};

// A download was requested.
class MkqImageWillBeginDelegate : public virtual MkqImageDelegate {
public:
    virtual void asynImageWillBegin(const std::string& url, MkqImageView& view) = 0;
};

// A download finished (only when the delegate does not take the form with the image).
class MkqImageDidFinishedDelegate : public virtual MkqImageDelegate {
public:
    virtual void asynImageDidFinished(const std::string& url, MkqImageView& view) = 0;
};

class MkqImageDidFinishedWithImageDelegate : public virtual MkqImageDelegate {
public:
    virtual void asynImageDidFinished(const std::string& url, MkqImageView& view,
                                      const std::shared_ptr<platform::Image>& image) = 0;
};

// A download failed, or finished without a picture (error none).
class MkqImageFinishedErrorDelegate : public virtual MkqImageDelegate {
public:
    virtual void asynImageFinished(const std::string& url, MkqImageView& view, const MkqImageError* error) = 0;
};

}  // namespace qy
