#pragma once
// A scroll view: its content offset is its bounds' origin, so subviews move under it. The
// delegate's callbacks are optional one-method interfaces. Animated offsets move over the run
// loop's clock (0.3 s), reporting didScroll on the way and didEndScrollingAnimation at the end.

#include <functional>
#include <memory>
#include <string>

#include "platform/view/View.h"

namespace platform {

class ScrollView;
class Timer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
};
struct ScrollViewDidScroll : virtual ScrollViewDelegate {
    virtual void scrollViewDidScroll(const std::shared_ptr<ScrollView>& sv) = 0;
};
struct ScrollViewWillBeginDragging : virtual ScrollViewDelegate {
    virtual void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>& sv) = 0;
};
struct ScrollViewDidEndDragging : virtual ScrollViewDelegate {
    virtual void scrollViewDidEndDragging(const std::shared_ptr<ScrollView>& sv, bool willDecelerate) = 0;
};
struct ScrollViewDidEndDecelerating : virtual ScrollViewDelegate {
    virtual void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>& sv) = 0;
};
struct ScrollViewDidEndScrollingAnimation : virtual ScrollViewDelegate {
    virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>& sv) = 0;
};

enum class ScrollIndicatorStyle { Default, Black, White };

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;
    std::string className() const override { return "UIScrollView"; }

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size s) { m_contentSize = s; }
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    // Animated: moves over 0.3 s of the run loop's clock; an offset set meanwhile stops it.
    void setContentOffset(Point p, bool animated);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets e) { m_contentInset = e; }
    EdgeInsets scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(EdgeInsets e) { m_indicatorInsets = e; }
    // Scrolls the least needed to show the rectangle (content coordinates).
    void scrollRectToVisible(Rect r, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool alwaysBounceVertical() const { return m_bounceV; }
    void setAlwaysBounceVertical(bool on) { m_bounceV = on; }
    bool alwaysBounceHorizontal() const { return m_bounceH; }
    void setAlwaysBounceHorizontal(bool on) { m_bounceH = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsH = on; }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsV = on; }
    ScrollIndicatorStyle indicatorStyle() const { return m_indicatorStyle; }
    void setIndicatorStyle(ScrollIndicatorStyle s) { m_indicatorStyle = s; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    double zoomScale() const { return m_zoom; }
    void setZoomScale(double z) { m_zoom = z; }
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double z) { m_minZoom = z; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double z) { m_maxZoom = z; }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isScrollingAnimated() const { return m_animTimer != nullptr; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }

    // The offsets the content allows: from -inset to content - bounds + inset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedOffset(Point p) const;

    // Whether a drag moving the content by `delta` scrolls this view: scrolling is on and,
    // along the axis the drag mostly follows, the content is longer than the view (or the
    // view bounces along it always). A drag it cannot take goes on to the scroll view around it.
    bool takesDrag(Point delta) const;

    // A person's drag by `delta` of content (positive y scrolls down): willBeginDragging,
    // didScroll, didEndDragging; with paging the offset then settles on a page and
    // didEndDecelerating follows after 0.3 s of the clock. Nothing when scrolling is off.
    void dragBy(Point delta);

protected:
    // The offset changed (layout of content that depends on it goes here).
    virtual void contentOffsetDidChange() {}

private:
    std::shared_ptr<ScrollView> self();
    void applyOffset(Point p);
    std::shared_ptr<Timer> easeOffset(Point from, Point target, std::function<void(ScrollView&)> done);
    void stopAnimation();
    template <class I, class F>
    void tell(F&& f);

    Size m_contentSize;
    EdgeInsets m_contentInset, m_indicatorInsets;
    bool m_paging = false, m_bounces = true, m_bounceV = false, m_bounceH = false;
    bool m_scrollEnabled = true, m_showsH = true, m_showsV = true, m_scrollsToTop = true;
    ScrollIndicatorStyle m_indicatorStyle = ScrollIndicatorStyle::Default;
    double m_zoom = 1, m_minZoom = 1, m_maxZoom = 1;
    bool m_dragging = false, m_decelerating = false;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<Timer> m_animTimer;
    std::shared_ptr<Timer> m_decelTimer;
};

}  // namespace platform
