#pragma once
// A two-dimensional drawing context over cairo, with the platform's drawing model: a bitmap
// of a size in points at a scale, y growing downward from the top-left, a graphics state
// saved and restored as a stack (transform, clip, colours, shadow, alpha, interpolation),
// text laid out by TextMetrics so what a page measures is what is drawn.
//
// Image contexts also exist as the platform's "current context" stack: beginImageContext
// pushes one, imageFromCurrentContext reads it, endImageContext pops it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/geometry/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

class Layer;

enum class InterpolationQuality { Default, None, Low, Medium, High };

// Corners of a rounded rectangle, as bits (the app's corner bits use the same values).
enum RectCorner : unsigned {
    CornerTopLeft = 1,
    CornerTopRight = 2,
    CornerBottomRight = 16,
    CornerBottomLeft = 32,
    CornerAll = CornerTopLeft | CornerTopRight | CornerBottomRight | CornerBottomLeft,
};

// A layer that draws its own contents (as a layer subclass overriding its drawing would).
class LayerContentDrawing {
public:
    virtual ~LayerContentDrawing() = default;
    virtual void drawInContext(class GraphicsContext& ctx) = 0;
};

class GraphicsContext {
public:
    // A bitmap context of `size` points at `scale` (0 or less: the main screen's scale),
    // transparent (or opaque black) to begin with. None for a size that is empty or too big.
    static std::shared_ptr<GraphicsContext> createBitmap(Size size, bool opaque, double scale);
    // A grey-scale bitmap without alpha, in pixels at scale 1 (for masks). Starts black.
    static std::shared_ptr<GraphicsContext> createGray(int pixelWidth, int pixelHeight);

    ~GraphicsContext();
    // Starts drawing again over the same pixels, as a new context of the same size would:
    // the first state, no clip, every pixel transparent (black when opaque). A screen drawn
    // again and again keeps its bitmap instead of allocating a new one each time.
    void restart();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The current-context stack of image contexts.
    static std::shared_ptr<GraphicsContext> beginImageContext(Size size, bool opaque, double scale);
    static std::shared_ptr<GraphicsContext> current();
    static std::shared_ptr<Image> imageFromCurrentContext();
    static void endImageContext();

    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    bool isOpaque() const { return m_opaque; }
    bool isGray() const { return m_gray; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    // A snapshot of what is drawn so far, at the context's scale.
    std::shared_ptr<Image> makeImage() const;

    // Graphics state.
    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const Transform& t);
    Transform ctm() const;
    void setInterpolationQuality(InterpolationQuality q);
    InterpolationQuality interpolationQuality() const;
    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    const Color& fillColor() const;
    void setLineWidth(double w);
    // Alpha applied to everything drawn afterwards (multiplies colours and images).
    void setAlpha(double a);
    double alpha() const;
    // Shadow of everything drawn afterwards: offset in points, blur radius, colour; a clear
    // colour (or clearShadow) turns it off.
    void setShadow(Size offset, double blur, const Color& color);
    void clearShadow();

    // Rectangles.
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    // Makes the rectangle fully transparent (black in an opaque context).
    void clearRect(const Rect& r);

    // Paths.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void closePath();
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // A rectangle whose corners named in `corners` have `radius` (clamped to half the
    // shorter side); the other corners stay square.
    void addRoundedRect(const Rect& r, double radius, unsigned corners = CornerAll);
    void fillPath();
    void strokePath();
    // Intersects the clip with the current path (and clears the path).
    void clip();
    void clipToRect(const Rect& r);
    void clipToRoundedRect(const Rect& r, double radius, unsigned corners = CornerAll);
    // Clips everything drawn afterwards (until the state is restored) to a mask image
    // stretched over `r`: a grey-scale or opaque mask by its brightness (white shows), an
    // image with alpha by its alpha.
    void clipToMask(const Rect& r, const Image& mask);
    // The clip's bounding box in user space.
    Rect clipBoundingBox() const;

    // Images. A stretchable image is drawn in nine parts: its caps keep their size and the
    // middle stretches.
    void drawImage(const Image& image, const Rect& r);
    // The screen's context: a large picture not decoded yet is left out (its decode starts on
    // the picture worker, see Image::readyToDraw) rather than decoded on the main loop.
    void setDefersLargeDecodes(bool on) { m_defersLargeDecodes = on; }
    // Tiles the image (at its own point size) over r, starting at `phase`.
    void drawTiledImage(const Image& image, const Rect& r, Point phase = {});
    // Fills r with a colour, tiling a pattern colour from the user-space origin.
    void fillRectWithColor(const Rect& r, const Color& c);

    // A linear gradient over the clip from `start` to `end` (user space). Locations in 0..1
    // (empty: spread evenly). The extend flags paint beyond the ends with the end colours.
    void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                            Point end, bool extendBefore = false, bool extendAfter = false);

    // Transparency layers: drawing in between is composed on its own, then put down once
    // with the state's alpha and shadow.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // Text, laid out as TextMetrics lays it out. drawText at a point draws one unbounded
    // line block whose top-left is the point; in a rect it wraps, aligns and truncates.
    // Both return the size drawn.
    Size drawText(const std::string& text, Point p, const Font& font, const Color& color);
    Size drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap,
                  int numberOfLines = 0, const std::vector<TextSpan>& boldRuns = {});

    // Renders a layer tree with the layer's own top-left at the current origin: background,
    // gradient, contents, border, corner radius and masking, then its sublayers. A layer that
    // belongs to a view is drawn with its view when a view painter is installed.
    void renderLayer(const Layer& layer);
    // The screen renderer installs this to draw a view's own layer (true: drawn).
    using ViewLayerPainter = std::function<bool(GraphicsContext&, const Layer&)>;
    static void setViewLayerPainter(ViewLayerPainter painter);
    // Draws the layer without asking the view painter (for the view painter itself).
    void renderPlainLayer(const Layer& layer);

    // The cairo context, for drawing code inside platform/draw.
    cairo_t* cairo() const { return m_cr; }

private:
    bool m_defersLargeDecodes = false;
    bool canDrawNow(const Image& image) const { return !m_defersLargeDecodes || image.readyToDraw(); }
    GraphicsContext() = default;
    struct State;
    struct MaskGroup;
    State& state();
    const State& state() const;
    void applyColorSource(const Color& c, double extraAlpha = 1);
    void paintImage(const Image& image, const Rect& r);
    void withShadow(const std::function<void()>& draw);
    void fillCurrentPath(const Color& c);
    void popMaskGroups(size_t downTo);
    void drawLayerBody(const Layer& layer);

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    Size m_size;
    double m_scale = 1;
    bool m_opaque = false;
    bool m_gray = false;
    int m_pixelWidth = 0, m_pixelHeight = 0;
    std::vector<State> m_states;
    std::vector<MaskGroup> m_masks;
};

}  // namespace platform
