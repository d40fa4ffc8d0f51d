#pragma once
// The one busy indicator: a dark rounded board with a spinner (or an image) and up to two
// lines of text. Shown while a request is out, hidden by the reply and error handlers, never
// by a timer of its own unless asked to hide itself.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/View.h"

namespace platform {
class Timer;
}

namespace qy {

class LoadingView : public platform::View {
    QY_VIEW_CLASS(LoadingView, platform::View)
public:
    explicit LoadingView(platform::Rect frame);
    // An indicator with its board, spinner, text and image (added after construction).
    static std::shared_ptr<LoadingView> create(platform::Rect frame);
    static std::shared_ptr<LoadingView> shareInstance();

    // In the key window, not animated, not modal.
    static void showImage(std::shared_ptr<platform::Image> image, const std::string& info, bool autoHide);
    // Moves the one indicator into the host with the new text; a host of none shows nothing.
    static void showInView(const std::shared_ptr<platform::View>& host, std::shared_ptr<platform::Image> image,
                           const std::string& info, bool animated, bool modeled, bool autoHide);
    // true: fade out over 0.5 s; false: removed at once.
    static void hideWithAnimated(bool animated);
    // Modal, animated, "Loading...".
    static void showDefaultLoadingView();

    // None: the spinner spins; an image: shown in the spinner's place.
    void setImage(std::shared_ptr<platform::Image> image);
    void setInfo(const std::string& text);
    // Modal: covers the host, dimmed, taking its touches. Not modal: only the board's area.
    void setModelInView(bool modal);
    // Fades out 2.0 seconds from now.
    void autoHide();
    void hideWithAnimate();

    std::shared_ptr<platform::View> backgroundView() const { return m_backgroundView; }
    std::shared_ptr<platform::ImageView> imageView() const { return m_imageView; }
    std::shared_ptr<platform::Label> labelInfo() const { return m_labelInfo; }
    std::shared_ptr<platform::ImageView> boardView() const { return m_boardView; }
    std::shared_ptr<platform::ActivityIndicatorView> activityView() const { return m_activityView; }

private:
    void build();

    std::shared_ptr<platform::View> m_backgroundView;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Label> m_labelInfo;
    std::shared_ptr<platform::ImageView> m_boardView;
    std::shared_ptr<platform::ActivityIndicatorView> m_activityView;
    // Counts shows, so a fade or an automatic hide begun before the latest show leaves it up.
    uint64_t m_showCount = 0;
    std::shared_ptr<platform::Timer> m_autoHideTimer;
};

}  // namespace qy
