/*
 * Builds one shared indicator and moves it between hosts. Each show first takes down the previous
 * one, then sets the frame, picture, text and modality before the view joins its new host. Hiding
 * is either immediate or a fade whose completion removes the view. Shows and immediate hides raise
 * m_showCount, and a fade compares that count at its end to learn whether it is still the latest
 * word.
 */
#include "ui/LoadingView.h"

#include "platform/core/RunLoop.h"
#include "platform/view/Window.h"

namespace qy {

using platform::Rect;

LoadingView::LoadingView(Rect frame) : View(frame) {}

std::shared_ptr<LoadingView> LoadingView::create(Rect frame) {
    auto view = std::make_shared<LoadingView>(frame);
    // The constructor alone leaves the child views null, and setImage, setInfo and setModelInView
    // use them without a test.
    view->build();
    return view;
}

std::shared_ptr<LoadingView> LoadingView::shareInstance() {
    // The frame is only a starting size, since showInView replaces it with the host's bounds. The
    // view is created at the first call and kept for the rest of the run.
    static const std::shared_ptr<LoadingView> instance = create(Rect(200, 200, 200, 200));
    return instance;
}

void LoadingView::build() {
    using namespace platform;
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setBackgroundColor(Color::clear());

    m_backgroundView = make<View>(bounds());
    m_backgroundView->setBackgroundColor(Color::black());
    m_backgroundView->setAlpha(0.3);
    m_backgroundView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_backgroundView);

    m_boardView = make<ImageView>(Rect(10, 10, 200, 120));
    m_boardView->setBackgroundColor(Color::black().withAlpha(0.8));
    m_boardView->layer().cornerRadius = 10;
    m_boardView->layer().masksToBounds = true;
    m_boardView->setClipsToBounds(true);
    // Overrides the origin given above: in a 200 by 200 view the centre is (100, 100), so the 200
    // by 120 board starts at (0, 40).
    m_boardView->setCenter({bounds().width() / 2, bounds().height() / 2});
    m_boardView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(m_boardView);

    const double boardWidth = m_boardView->bounds().width();
    m_activityView = make<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    m_activityView->setCenter({boardWidth / 2, 45});
    m_activityView->setHidesWhenStopped(true);
    m_boardView->addSubview(m_activityView);

    m_labelInfo = make<Label>(Rect(10, 75, boardWidth - 20, 30));
    m_labelInfo->setNumberOfLines(2);
    m_labelInfo->setBackgroundColor(Color::clear());
    m_labelInfo->setTextAlignment(TextAlignment::Center);
    m_labelInfo->setTextColor(Color::white());
    m_labelInfo->setFont(Font::boldSystem(14));
    m_labelInfo->setShadowColor(Color::black());
    m_labelInfo->setShadowOffset({0, 1});
    m_boardView->addSubview(m_labelInfo);

    // Half of the 102 width is 51, which centres the picture: on a board 200 wide it starts at 49.
    m_imageView = make<ImageView>(Rect(boardWidth / 2 - 51, 15, 102, 102));
    m_boardView->addSubview(m_imageView);
    m_imageView->setHidden(true);
}

void LoadingView::setImage(std::shared_ptr<platform::Image> image) {
    if (!image) {
        m_imageView->setHidden(true);
        m_activityView->setHidden(false);
        m_activityView->startAnimating();
        return;
    }
    m_imageView->setImage(std::move(image));
    m_imageView->setHidden(false);
    // The picture takes the spinner's frame grown by 5 on each side, so a spinner of 37 by 37
    // gives a picture of 47 by 47 about the same centre.
    const Rect spinner = m_activityView->frame();
    m_imageView->setFrame(Rect(spinner.x() - 5, spinner.y() - 5, spinner.width() + 10, spinner.height() + 10));
    m_activityView->stopAnimating();
}

void LoadingView::setInfo(const std::string& text) {
    m_labelInfo->setText(text);
}

void LoadingView::setModelInView(bool modal) {
    using namespace platform;
    m_backgroundView->setHidden(!modal);
    if (modal) {
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    } else {
        // Shrink about the centre to the board, so the rest of the host stays usable.
        const Point c = center();
        // In a host of 320 by 480 the view shrinks to 200 by 120 while its centre stays at (160,
        // 240).
        setBounds(m_boardView->bounds());
        setCenter(c);
        setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    }
    // Needed in both modes: after the shrink the old board centre would lie outside the middle of
    // the smaller bounds.
    m_boardView->setCenter({bounds().width() / 2, bounds().height() / 2});
    m_backgroundView->setFrame(bounds());
}

void LoadingView::showInView(const std::shared_ptr<platform::View>& host, std::shared_ptr<platform::Image> image,
                             const std::string& info, bool animated, bool modeled, bool autoHide) {
    auto view = shareInstance();
    // A fade or an automatic hide of an earlier show must not take this one away.
    ++view->m_showCount;
    if (view->m_autoHideTimer) view->m_autoHideTimer->invalidate();
    view->m_autoHideTimer.reset();
    view->removeAllAnimations();
    view->removeFromSuperview();
    // The earlier show is already down by now, so a null host works as an immediate hide.
    if (!host) return;
    // Restores the full size, which an earlier non-modal show may have cut down to the board.
    view->setFrame(host->bounds());
    view->setImage(std::move(image));
    view->setInfo(info);
    view->setModelInView(modeled);
    if (animated) {
        view->setAlpha(0);
        View::animate(0.5, 0, platform::AnimationCurve::Linear, {}, [&] { view->setAlpha(1); });
    } else {
        view->setAlpha(1);
    }
    if (autoHide) view->autoHide();
    host->addSubview(view);
}

void LoadingView::showImage(std::shared_ptr<platform::Image> image, const std::string& info, bool autoHide) {
    showInView(platform::Window::keyWindow(), std::move(image), info, false, false, autoHide);
}

void LoadingView::showDefaultLoadingView() {
    showInView(platform::Window::keyWindow(), nullptr, "Loading...", true, true, false);
}

void LoadingView::hideWithAnimated(bool animated) {
    auto view = shareInstance();
    if (animated) {
        view->hideWithAnimate();
        return;
    }
    // Makes a fade still under way find a changed count. An automatic hide still pending needs no
    // cancelling: it finds no superview, or the next show invalidates it.
    ++view->m_showCount;
    view->removeAllAnimations();
    view->removeFromSuperview();
}

void LoadingView::autoHide() {
    // A weak reference, so the pending timer does not keep the view alive.
    std::weak_ptr<LoadingView> weak = std::static_pointer_cast<LoadingView>(shared_from_this());
    m_autoHideTimer = platform::RunLoop::main().after(2.0, [weak] {
        if (auto view = weak.lock()) view->hideWithAnimate();
    });
}

void LoadingView::hideWithAnimate() {
    if (!superview()) return;
    // If a fade starts at count 3 and a new show raises it to 4, the completion sees the
    // difference and leaves the view in place.
    const uint64_t shown = m_showCount;
    auto self = std::static_pointer_cast<LoadingView>(shared_from_this());
    setAlpha(1);
    View::animate(0.5, 0, platform::AnimationCurve::Linear, {}, [&] { self->setAlpha(0); },
                  [self, shown](bool) {
                      if (self->m_showCount == shown) self->removeFromSuperview();
                  });
}

}  // namespace qy
