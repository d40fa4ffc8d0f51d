#pragma once
// The view tree. A view owns its subviews (shared_ptr); its superview is a weak back
// reference. Frames are in the superview's coordinates, bounds in the view's own.

#include <any>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/Animation.h"
#include "platform/draw/Layer.h"
#include "platform/geometry/Geometry.h"
#include "platform/geometry/DrawnText.h"

namespace platform {

class GraphicsContext;
class Image;
class Window;
class GestureRecognizer;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
                         TopLeft, TopRight, BottomLeft, BottomRight };

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();

    // Class name as the interface files and the screen dump name it ("UIView", "UILabel", ...
    // for platform classes, the app's own class name for app views).
    virtual std::string className() const { return "UIView"; }

    // Geometry. Setting the frame keeps the transform; changing the size lays out subviews by
    // their autoresizing masks.
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(Rect bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    Transform transform() const { return m_transform; }
    void setTransform(Transform t);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    // Tree.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    bool isDescendantOf(const View* ancestor) const;
    // The window this view is in, or none.
    std::shared_ptr<Window> window() const;
    // A window answers itself; every other view none. Lets the tree find its window
    // without knowing the window class.
    virtual std::shared_ptr<Window> asWindow() { return nullptr; }
    // The topmost ancestor (this view when it has no superview).
    std::shared_ptr<View> rootView();

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // This view or the first descendant (depth-first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // Appearance.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool clipsToBounds() const { return m_clipsToBounds; }
    // Whether what it holds is cut to its bounds on screen: its own flag or its layer's.
    bool clipsSubviews() const { return m_clipsToBounds || m_layer->masksToBounds; }
    void setClipsToBounds(bool on) { m_clipsToBounds = on; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color c);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool on) { m_opaque = on; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode m) { m_contentMode = m; }
    Layer& layer() { return *m_layer; }
    const Layer& layer() const { return *m_layer; }
    std::shared_ptr<Layer> layerPtr() const { return m_layer; }

    // Interaction.
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool on) { m_userInteraction = on; }
    // Deepest visible, interactive view under the point (in this view's coordinates).
    virtual std::shared_ptr<View> hitTest(Point p);
    virtual bool pointInside(Point p) const;
    Point convertPointToView(Point p, const View* other) const;    // other = none: window coordinates
    Point convertPointFromView(Point p, const View* other) const;
    Rect convertRectToView(Rect r, const View* other) const;
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestures; }
    // A tap that reached this view (after gesture recognisers declined). Controls answer it.
    virtual void handleTap(Point /*local*/) {}
    // First responder: at most one view in the process holds the keyboard.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool isFirstResponder() const;
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    static std::shared_ptr<View> currentFirstResponder();
    // The keyboard accessory view a responder shows above the keyboard (none by default).
    virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }
    // Ends editing in this view's subtree (resigns the first responder).
    bool endEditing(bool force);

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { m_needsLayout = true; }
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return size.width > 0 || size.height > 0 ? bounds().size : bounds().size; }
    void sizeToFit();
    void setNeedsDisplay() {}

    // Hooks.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // ---- Drawing ----
    // The renderer draws the layer's look (background, gradient, contents, border, corners,
    // shadow), alpha, transform and clipping; a view draws what it shows of its own here, in
    // its bounds' coordinates, over its background and under its layer's sublayers and its
    // subviews. A new control draws itself here and the renderer needs no change.
    virtual void paint(GraphicsContext& /*ctx*/) {}
    // Drawn over the subviews (a table's separators).
    virtual void paintOverSubviews(GraphicsContext& /*ctx*/) {}
    // A fade of the whole view and its subviews on top of its alpha (a disabled control dims).
    virtual double drawnOpacity() const { return 1; }

    // ---- The text screen and the driver ----
    // One line for the screen dump (empty: nothing of its own to show).
    virtual std::string dumpText() const { return {}; }
    // The view's entry on the text screen, with the marks of its kind ("[title]" for a button,
    // "{text}" for a field, "<name>" for a picture); empty: none. By default its dumpText().
    virtual std::string screenLine() const { return dumpText(); }
    // What a person reads on it and calls it by (`tap TEXT` finds it so); by default its
    // accessibility label.
    virtual std::string shownText() const { return accessibilityLabel(); }
    // Whether `text` calls it: what it shows is the text (or, with `contains`, holds it).
    virtual bool isCalled(const std::string& text, bool contains) const { return saysText(shownText(), text, contains); }
    static bool saysText(const std::string& have, const std::string& want, bool contains);
    // A point of the view (its own coordinates) that a tap on `name` touches, for a view whose
    // parts have names of their own: a segment's title, a stepper's "+" and "-", a station of
    // the strip. None by default.
    virtual std::optional<Point> pointNamed(const std::string& /*name*/) const { return std::nullopt; }
    // Whether its subviews are parts of it (a button's label, a field's inner views) rather than
    // things to find on their own.
    virtual bool subviewsAreParts() const { return false; }
    // Whether a label on its row names it, so tapping the label's text taps it (a switch).
    virtual bool isNamedByLabelBeside() const { return false; }
    // Whether a person aims a finger at it to act (a control, a map marker): the text screen
    // marks it partly hidden when what names it (titleRect(), else its bounds) is not wholly
    // seen, and a finger does not tap it where too little of it shows to aim at.
    virtual bool isAimedAt() const { return false; }
    // The name a person (or a screen reader) knows a picture-only view by; empty for none.
    virtual std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    // The words it draws, laid out as the renderer draws them (its own coordinates): a label's
    // text, a page control's dots. The text screen lists of them what is seen.
    virtual DrawnText drawnText() const { return {}; }
    // Where it draws the words a person knows it by (its own coordinates): a button's title, a
    // field's text. None: its bounds. A control whose title is not wholly seen is so marked.
    virtual std::optional<Rect> titleRect() const { return std::nullopt; }
    // Whether the dump should go on into the subviews. Composite controls (a button with its
    // title label, a text field) say all in their own line and answer no.
    virtual bool dumpsSubviews() const { return true; }
    // Seen by a person: in a window chain without hidden or transparent views.
    bool isVisibleOnScreen() const;

    // Animations on the run loop's clock (see Animation.h). The property changes made inside
    // `animations` (frame, bounds, centre, alpha, transform, background colour) take their
    // target values at once; the presentation values below move over the duration; the
    // completion runs after delay + duration with finished = true, or with false when a newer
    // animation of the same property on the same view cut it short.
    static void animate(double duration, double delay, AnimationCurve curve, AnimationOptions options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    // Named animation blocks: begin, set the parameters, change properties, commit.
    static void beginAnimations(const std::string& animationID, std::any context = {});
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool on);
    static void setAnimationDelegate(std::weak_ptr<AnimationDidStopDelegate> delegate);
    static void commitAnimations();
    // What is on screen now, mid-animation (the model values when nothing animates).
    double presentationAlpha() const;
    Rect presentationFrame() const;
    Point presentationCenter() const;
    Transform presentationTransform() const;
    Color presentationBackgroundColor() const;
    // Ends this view's animations at once (their completions get finished = false).
    void removeAllAnimations();

    // Free-form identifier from the interface file (outlet name), for the driver.
    std::string identifier;

protected:
    // Gives up the keyboard without asking anyone (endEditing(true)).
    virtual void forceResignFirstResponder();
    void resizeSubviews(Size oldSize);
    void notifyMovedToWindow();

private:
    std::string m_accessibilityLabel;
    Rect m_bounds;
    Point m_center;
    Transform m_transform;
    unsigned m_autoresizingMask = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    int m_tag = 0;
    bool m_hidden = false;
    double m_alpha = 1;
    bool m_clipsToBounds = false;
    bool m_opaque = true;
    bool m_userInteraction = true;
    bool m_needsLayout = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    Color m_backgroundColor = Color::clear();
    std::shared_ptr<Layer> m_layer;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestures;
};

// Make a view: platform::make<Label>(Rect(...)).
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace platform
