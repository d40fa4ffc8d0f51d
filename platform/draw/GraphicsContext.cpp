/*
 * Draws shapes, images, gradients, text and layer trees into a cairo image surface, taking
 * coordinates in points and scaling them to pixels. Colours, alpha, shadow and image quality live
 * in m_states, which is pushed and popped in step with cairo's own save and restore. Shapes,
 * images and text paint through withShadow, which draws straight to the target or through a group
 * when a shadow is set. Masks and transparency layers are open cairo groups too, so they must be
 * closed newest first and before the cairo_restore of the save that encloses them. Layer rendering
 * is built on these same calls.
 */
#include "platform/draw/GraphicsContext.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <string_view>
#include <unordered_map>

#include "platform/draw/ImageSurface.h"
#include "platform/draw/Layer.h"
#include "platform/core/DeviceProfile.h"
#include "platform/geometry/TextMetrics.h"

namespace platform {

namespace {

// Contexts larger than this are refused (a page asking for a huge canvas must not take the
// process down).
constexpr int64_t kMaxContextPixels = int64_t(8192) * 8192;

// Default shares the GOOD filter with Medium through the return after the switch.
cairo_filter_t filterFor(InterpolationQuality q) {
    switch (q) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low: return CAIRO_FILTER_FAST;
    case InterpolationQuality::Medium: return CAIRO_FILTER_GOOD;
    case InterpolationQuality::High: return CAIRO_FILTER_BEST;
    case InterpolationQuality::Default: break;
    }
    return CAIRO_FILTER_GOOD;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Three box blurs approximate a gaussian; in place over an A8 buffer.
void boxBlurA8(unsigned char* data, int w, int h, int stride, int radius) {
    if (radius <= 0 || w <= 0 || h <= 0) return;
    // The running sum still needs the old values behind the current pixel, so results gather here
    // and are written back a whole row or column at a time. One buffer, as long as the longer
    // side, serves both directions.
    std::vector<unsigned char> tmp(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + size_t(y) * size_t(stride);
            int sum = 0;
            // The sum over the window around pixel 0. Positions past the ends repeat the border
            // pixel, so the edges do not darken.
            for (int x = -radius; x <= radius; ++x) sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[size_t(x)] = static_cast<unsigned char>(sum / (2 * radius + 1));
                // Slides the window by one: the pixel entering on the right is added, the one
                // leaving on the left is taken off, so the cost does not grow with the radius.
                // With radius 1 the row 0, 0, 90 gives sums 0, 90, 180 and so becomes 0, 30, 60.
                sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
            }
            std::memcpy(row, tmp.data(), size_t(w));
        }
        // The same running sum down each column. Blurring rows and then columns equals a square
        // box blur at far less cost.
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += data[size_t(std::clamp(y, 0, h - 1)) * size_t(stride) + size_t(x)];
            for (int y = 0; y < h; ++y) {
                tmp[size_t(y)] = static_cast<unsigned char>(sum / (2 * radius + 1));
                sum += data[size_t(std::min(y + radius + 1, h - 1)) * size_t(stride) + size_t(x)] -
                       data[size_t(std::max(y - radius, 0)) * size_t(stride) + size_t(x)];
            }
            for (int y = 0; y < h; ++y) data[size_t(y) * size_t(stride) + size_t(x)] = tmp[size_t(y)];
        }
    }
}

// An A8 surface holding the mask's coverage: brightness for grey or opaque images, alpha
// otherwise.
SurfacePtr maskSurfaceFor(const Image& mask) {
    int w = mask.pixelWidth(), h = mask.pixelHeight();
    // The null result makes clipToMask hide everything drawn after it.
    if (w <= 0 || h <= 0) return nullptr;
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    // cairo may pad rows, so the A8 rows are stepped by the stride while the mask's own pixels are
    // stepped by w.
    int stride = cairo_image_surface_get_stride(s.get());
    bool byBrightness = mask.grayscale || mask.opaque;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = mask.pixels()[size_t(y) * size_t(w) + size_t(x)];
            unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 1000, so a grey pixel keeps its exact level: 200, 200, 200
            // gives 200.
            unsigned v = byBrightness ? (r * 299 + g * 587 + b * 114) / 1000 : a;
            data[size_t(y) * size_t(stride) + size_t(x)] = static_cast<unsigned char>(v);
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Laid-out texts drawn last on this thread: a screen draws the same texts frame after frame,
// and laying one out (shaping it) is tens of microseconds. Short texts only, the last 128.
class DrawnLayouts {
public:
    static constexpr size_t kEntries = 128;
    static constexpr size_t kLongestText = 512;  // bytes
    ~DrawnLayouts() {
        for (auto& entry : m_order) g_object_unref(entry.second);
    }
    // Gives a borrowed pointer, or null when the key is not held. The splice moves the entry to
    // the front without copying it, so the iterators and key views in m_index stay valid.
    PangoLayout* find(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }
    // Call only after find gave null for the key: a second entry under one key would not be
    // indexed, and dropping either would erase the index entry of the other.
    void add(std::string key, PangoLayout* layout) {  // takes the reference
        m_order.emplace_front(std::move(key), layout);
        // The view must look at the string inside the list node, as the parameter has been moved
        // from. List nodes stay put, so the view holds for as long as the entry does.
        m_index.emplace(m_order.front().first, m_order.begin());
        if (m_order.size() > kEntries) {
            // The index entry goes first, because its key is a view into the node that pop_back
            // destroys.
            m_index.erase(m_order.back().first);
            g_object_unref(m_order.back().second);
            m_order.pop_back();
        }
    }
    // One cache for each thread, so no lock is needed; the destructor gives the layouts back when
    // the thread ends.
    static DrawnLayouts& forThisThread() {
        thread_local DrawnLayouts cache;
        return cache;
    }

private:
    using Entry = std::pair<std::string, PangoLayout*>;
    std::list<Entry> m_order;  // most recently drawn first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;  // views into m_order's keys
};

// The text laid out as TextMetrics measures it; a new reference the caller unrefs and does
// not change.
PangoLayout* drawnLayout(const std::string& text, const Font& font, Size box, LineBreakMode mode, int lines,
                         TextAlignment alignment, const std::vector<TextSpan>& boldRuns) {
    auto make = [&] {
        PangoLayout* layout = pango_layout_new(TextMetrics::context());
        TextMetrics::configurePangoLayout(layout, text, font, box, mode, lines, alignment);
        TextMetrics::applyBoldRuns(layout, boldRuns);
        return layout;
    };
    // A long text bypasses the cache, so the caller's reference is the only one and its unref
    // frees the layout.
    if (text.size() > DrawnLayouts::kLongestText) return make();
    std::string key = TextMetrics::layoutKey(text, font, box, mode, lines, alignment, boldRuns);
    auto& cache = DrawnLayouts::forThisThread();
    PangoLayout* layout = cache.find(key);
    if (!layout) {
        layout = make();
        cache.add(std::move(key), layout);
    }
    // The cache keeps its reference and the caller gets another, so the caller unrefs in both
    // cases and an entry dropped meanwhile stays alive until then.
    return static_cast<PangoLayout*>(g_object_ref(layout));
}

std::vector<std::shared_ptr<GraphicsContext>>& contextStack() {
    static std::vector<std::shared_ptr<GraphicsContext>> stack;
    return stack;
}

// Holds an empty function until setViewLayerPainter is called; renderLayer tests for that before
// calling it.
GraphicsContext::ViewLayerPainter& viewLayerPainter() {
    static GraphicsContext::ViewLayerPainter painter;
    return painter;
}

}  // namespace

// The drawing settings of one save level. saveState copies the whole struct, so changes made after
// it vanish with the matching restoreState.
struct GraphicsContext::State {
    InterpolationQuality interpolation = InterpolationQuality::Default;
    Color fill = Color::black();
    Color stroke = Color::black();
    double lineWidth = 1;
    double alpha = 1;
    bool shadow = false;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor;
    size_t maskDepth = 0;          // mask groups open when this state was saved
    // Set when a cairo group was opened along with this state; restoreState then has to go through
    // endTransparencyLayer to close it.
    bool transparencyLayer = false;
};

// One clipToMask still in force: drawing collects in a cairo group until popMaskGroups paints it
// through the mask.
struct GraphicsContext::MaskGroup {
    SurfacePtr mask;
    cairo_matrix_t matrix;         // user space of the mask rectangle, in mask pixels
};

std::shared_ptr<GraphicsContext> GraphicsContext::createBitmap(Size size, bool opaque, double scale) {
    // Written as a negated test so that NaN is caught along with zero and negative scales; all of
    // them take the device's scale. The size checks below work the same way.
    if (!(scale > 0)) scale = DeviceProfile::current().scale;
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width * scale) ||
        !std::isfinite(size.height * scale))
        return nullptr;
    // Part pixels round up, but the small allowance keeps floating-point noise from adding one:
    // 67.0000001 gives 67 pixels, 67.5 gives 68.
    double pw = std::ceil(size.width * scale - 1e-6), ph = std::ceil(size.height * scale - 1e-6);
    // Multiplied as doubles, so a huge request is refused here before the casts to int below could
    // overflow.
    if (pw < 1 || ph < 1 || pw * ph > double(kMaxContextPixels)) return nullptr;
    std::shared_ptr<GraphicsContext> ctx(new GraphicsContext());
    ctx->m_size = size;
    ctx->m_scale = scale;
    ctx->m_opaque = opaque;
    ctx->m_pixelWidth = int(pw);
    ctx->m_pixelHeight = int(ph);
    ctx->m_surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, int(pw), int(ph));
    if (cairo_surface_status(ctx->m_surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    ctx->m_cr = cairo_create(ctx->m_surface);
    cairo_scale(ctx->m_cr, scale, scale);
    // The bottom state. state() reads the last element unchecked, so m_states must never become
    // empty; restoreState keeps this one.
    ctx->m_states.emplace_back();
    return ctx;
}

// Drawing still happens in colour, one pixel to the point; m_gray only makes makeImage turn the
// result to grey.
std::shared_ptr<GraphicsContext> GraphicsContext::createGray(int pixelWidth, int pixelHeight) {
    auto ctx = createBitmap(Size{double(pixelWidth), double(pixelHeight)}, true, 1.0);
    if (ctx) ctx->m_gray = true;
    return ctx;
}

GraphicsContext::~GraphicsContext() {
    // Close what a careless caller left open, so cairo's references balance.
    popMaskGroups(0);
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

// Makes the context blank for another drawing while keeping its surface and size. Open masks are
// closed first, while the old cairo context they belong to still exists.
void GraphicsContext::restart() {
    popMaskGroups(0);
    if (m_cr) cairo_destroy(m_cr);
    // A fresh cairo context drops the old one's clip, transform, saved states and any error it had
    // stuck in, so the base scale must be applied again.
    m_cr = cairo_create(m_surface);
    // CLEAR gives transparent pixels, or black ones on an opaque surface. The operator stays in
    // force until changed, so OVER is put back before normal drawing.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    cairo_scale(m_cr, m_scale, m_scale);
    m_states.clear();
    m_states.emplace_back();
    m_masks.clear();
}

std::shared_ptr<GraphicsContext> GraphicsContext::beginImageContext(Size size, bool opaque, double scale) {
    auto ctx = createBitmap(size, opaque, scale);
    // A failed begin still takes a place, so the matching end pops the right one.
    contextStack().push_back(ctx);
    return ctx;
}

std::shared_ptr<GraphicsContext> GraphicsContext::current() {
    auto& s = contextStack();
    return s.empty() ? nullptr : s.back();
}

std::shared_ptr<Image> GraphicsContext::imageFromCurrentContext() {
    auto ctx = current();
    return ctx ? ctx->makeImage() : nullptr;
}

// Drops only the stack's reference: whoever kept the pointer from beginImageContext can go on
// using the context. An end without a begin is ignored.
void GraphicsContext::endImageContext() {
    auto& s = contextStack();
    if (!s.empty()) s.pop_back();
}

std::shared_ptr<Image> GraphicsContext::makeImage() const {
    auto img = imageFromSurface(m_surface, m_scale);
    if (img && m_gray) {
        for (auto& p : img->pixels()) {
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            unsigned v = (r * 299 + g * 587 + b * 114) / 1000;
            // Uses the same weights as maskSurfaceFor, so the image keeps these levels when it
            // serves as a mask. Alpha is forced to full.
            p = 0xff000000u | (v << 16) | (v << 8) | v;
        }
        img->grayscale = true;
    }
    return img;
}

GraphicsContext::State& GraphicsContext::state() { return m_states.back(); }
const GraphicsContext::State& GraphicsContext::state() const { return m_states.back(); }

void GraphicsContext::saveState() {
    State s = state();
    // restoreState closes the masks opened after this point and leaves the earlier ones open.
    s.maskDepth = m_masks.size();
    // The copied flag may be true inside a transparency layer; left so, restoring this inner state
    // would end the layer too early.
    s.transparencyLayer = false;
    m_states.push_back(std::move(s));
    cairo_save(m_cr);
}

void GraphicsContext::restoreState() {
    if (m_states.size() <= 1) return;  // an unbalanced restore is ignored, as the platform does
    // Restoring onto a layer's state ends the layer: its group is painted, and
    // endTransparencyLayer pops the state itself, hence the early return.
    if (state().transparencyLayer) {
        endTransparencyLayer();
        return;
    }
    // Masks opened since the save have their groups nested inside it, so they are painted before
    // cairo_restore; the other order would unbalance cairo's stack.
    popMaskGroups(state().maskDepth);
    cairo_restore(m_cr);
    m_states.pop_back();
}

void GraphicsContext::translate(double dx, double dy) { cairo_translate(m_cr, dx, dy); }
// When either factor is zero both become tiny, so later drawing shrinks to practically nothing
// while the context stays usable.
void GraphicsContext::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0) sx = sy = 1e-9;  // cairo refuses a singular matrix for good
    cairo_scale(m_cr, sx, sy);
}
void GraphicsContext::rotate(double radians) { cairo_rotate(m_cr, radians); }

void GraphicsContext::concat(const Transform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;  // a flat transform draws nothing useful
    // The inversion test overwrote m with the inverse, so the matrix is built again before use.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_cr, &m);
}

// Takes the base scale back out, so callers see the transform in points. At scale 2, translate(10,
// 0) sets cairo's x0 to 20 and this gives tx 10.
Transform GraphicsContext::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    double s = m_scale;
    return {m.xx / s, m.yx / s, m.xy / s, m.yy / s, m.x0 / s, m.y0 / s};
}

void GraphicsContext::setInterpolationQuality(InterpolationQuality q) { state().interpolation = q; }
InterpolationQuality GraphicsContext::interpolationQuality() const { return state().interpolation; }
void GraphicsContext::setFillColor(const Color& c) { state().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { state().stroke = c; }
const Color& GraphicsContext::fillColor() const { return state().fill; }
// Negative and NaN widths become 0, for which strokePath draws nothing.
void GraphicsContext::setLineWidth(double w) { state().lineWidth = w > 0 ? w : 0; }
void GraphicsContext::setAlpha(double a) { state().alpha = clamp01(a); }
double GraphicsContext::alpha() const { return state().alpha; }

// Offset and blur are in points and are not affected by the current transform; withShadow applies
// only the context's scale to them. A clear colour turns the shadow off, and a negative blur gives
// a hard edge.
void GraphicsContext::setShadow(Size offset, double blur, const Color& color) {
    auto& s = state();
    s.shadow = !color.isClear();
    s.shadowOffset = offset;
    s.shadowBlur = blur > 0 ? blur : 0;
    s.shadowColor = color;
}

void GraphicsContext::clearShadow() { state().shadow = false; }

// Sets the source for a fill, stroke or text. A plain colour carries the state's alpha in its
// source; a pattern does not, so fillCurrentPath adds it when painting.
void GraphicsContext::applyColorSource(const Color& c, double extraAlpha) {
    double a = clamp01(c.a) * state().alpha * extraAlpha;
    if (c.pattern && c.pattern->pixelWidth() > 0 && c.pattern->pixelHeight() > 0) {
        // A pattern that canDrawNow refuses becomes a transparent source, so the shape paints
        // nothing instead of using the previous source.
        if (!canDrawNow(*c.pattern)) {
            cairo_set_source_rgba(m_cr, 0, 0, 0, 0);
            return;
        }
        SurfacePtr s = surfaceOverImage(*c.pattern);
        if (!s) return;
        PatternPtr p(cairo_pattern_create_for_surface(s.get()));
        cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p.get(), filterFor(state().interpolation));
        cairo_matrix_t m;
        // A pattern matrix goes from user space to pattern pixels, the reverse of a drawing
        // transform. At scale 2, point 10 reads pixel 20, so a tile 40 pixels wide repeats every
        // 20 points.
        cairo_matrix_init_scale(&m, c.pattern->scale(), c.pattern->scale());
        cairo_pattern_set_matrix(p.get(), &m);
        cairo_set_source(m_cr, p.get());
        return;
    }
    cairo_set_source_rgba(m_cr, clamp01(c.r), clamp01(c.g), clamp01(c.b), a);
}

// Calls draw() once, whether or not there is a shadow. With one, the drawing goes into a group
// that is used twice: for its coverage, which becomes the shadow, and then as the picture on top.
// draw() must leave cairo's saves and groups balanced.
void GraphicsContext::withShadow(const std::function<void()>& draw) {
    const State s = state();  // a copy: draw() may grow the state stack
    if (!s.shadow || s.shadowColor.a <= 0) {
        draw();
        return;
    }
    cairo_push_group(m_cr);
    draw();
    PatternPtr content(cairo_pop_group(m_cr));

    // The drawing's coverage in device pixels, blurred, painted offset in the shadow colour.
    SurfacePtr cover(cairo_image_surface_create(CAIRO_FORMAT_A8, m_pixelWidth, m_pixelHeight));
    {
        // The group's pattern is placed relative to the current transform, so the coverage context
        // needs the same matrix for the drawing to land on the same pixels.
        CairoPtr cc(cairo_create(cover.get()));
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        cairo_set_matrix(cc.get(), &m);
        cairo_set_source(cc.get(), content.get());
        cairo_paint(cc.get());
    }
    cairo_surface_flush(cover.get());
    // Half the blur, in pixels: a blur of 6 points at scale 2 gives radius 6. Radius 0 leaves the
    // coverage sharp.
    int radius = int(std::lround(s.shadowBlur * m_scale / 2));
    boxBlurA8(cairo_image_surface_get_data(cover.get()), m_pixelWidth, m_pixelHeight,
              cairo_image_surface_get_stride(cover.get()), radius);
    cairo_surface_mark_dirty(cover.get());
    cairo_save(m_cr);
    // The coverage is already in device pixels. Without the identity matrix it would be
    // transformed twice, and the offset would turn and stretch with the drawing.
    cairo_identity_matrix(m_cr);
    const Color& sc = s.shadowColor;
    cairo_set_source_rgba(m_cr, clamp01(sc.r), clamp01(sc.g), clamp01(sc.b), clamp01(sc.a));
    cairo_mask_surface(m_cr, cover.get(), s.shadowOffset.width * m_scale, s.shadowOffset.height * m_scale);
    cairo_restore(m_cr);
    // The drawing itself goes on last, over its shadow, under the transform that cairo_restore has
    // brought back.
    cairo_set_source(m_cr, content.get());
    cairo_paint(m_cr);
    // A plain source releases the context's hold on the group; the drawing calls below end this
    // way too, so no image surface or pattern stays referenced after the call.
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

void GraphicsContext::fillRect(const Rect& r) { fillRectWithColor(r, state().fill); }

// A pattern colour is painted through the path as a clip; a plain colour simply fills it.
void GraphicsContext::fillCurrentPath(const Color& c) {
    if (c.pattern) {
        // The save confines the clip to this fill. Both branches use up the current path:
        // cairo_clip in this one, cairo_fill in the other.
        cairo_save(m_cr);
        cairo_clip(m_cr);
        applyColorSource(c);
        cairo_paint_with_alpha(m_cr, state().alpha);
        cairo_restore(m_cr);
    } else {
        applyColorSource(c);
        cairo_fill(m_cr);
    }
}

void GraphicsContext::fillRectWithColor(const Rect& r, const Color& c) {
    if (r.isEmpty() || c.isClear()) return;
    withShadow([&] {
        // The path is built inside the callback, so it is laid down in whichever target withShadow
        // has chosen.
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
        fillCurrentPath(c);
    });
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

// Replaces the current path, and leaves it empty afterwards.
void GraphicsContext::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    strokePath();
}

// Erases directly, with no regard to the fill colour, alpha or shadow, though the clip still
// holds. An opaque context has no transparent pixels, so there the area turns black.
void GraphicsContext::clearRect(const Rect& r) {
    if (r.isEmpty()) return;
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    if (m_opaque) {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(m_cr, 0, 0, 0);
    } else {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    }
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::beginPath() { cairo_new_path(m_cr); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(m_cr, p.x, p.y); }
void GraphicsContext::lineTo(Point p) { cairo_line_to(m_cr, p.x, p.y); }
void GraphicsContext::closePath() { cairo_close_path(m_cr); }

void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height()); }

// Adds a unit circle under a stretched matrix. Points are fixed when added, so restoring the
// matrix leaves the ellipse in place and keeps a later stroke's pen from being stretched with it.
void GraphicsContext::addEllipse(const Rect& r) {
    if (r.isEmpty()) return;
    cairo_save(m_cr);
    cairo_translate(m_cr, r.midX(), r.midY());
    cairo_scale(m_cr, r.width() / 2, r.height() / 2);
    // Without this, cairo would join the current point to the start of the arc with a line.
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::addRoundedRect(const Rect& r, double radius, unsigned corners) {
    if (r.isEmpty()) return;
    // The radius is at most half the shorter side, so neighbouring arcs cannot overlap: 30 on a
    // 100 by 40 rectangle becomes 20. A negative radius becomes 0.
    double rad = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
    // A corner whose bit is missing gets radius 0; its arc is skipped below and the two sides meet
    // in a square corner.
    auto rr = [&](unsigned bit) { return (corners & bit) ? rad : 0.0; };
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(m_cr);
    double tl = rr(CornerTopLeft), tr = rr(CornerTopRight), br = rr(CornerBottomRight), bl = rr(CornerBottomLeft);
    // Starts just after the top left corner and goes clockwise on screen, y pointing down: each
    // side is drawn up to the next arc, and the top left arc closes the shape.
    cairo_move_to(m_cr, x0 + tl, y0);
    cairo_line_to(m_cr, x1 - tr, y0);
    if (tr > 0) cairo_arc(m_cr, x1 - tr, y0 + tr, tr, -M_PI / 2, 0);
    cairo_line_to(m_cr, x1, y1 - br);
    if (br > 0) cairo_arc(m_cr, x1 - br, y1 - br, br, 0, M_PI / 2);
    cairo_line_to(m_cr, x0 + bl, y1);
    if (bl > 0) cairo_arc(m_cr, x0 + bl, y1 - bl, bl, M_PI / 2, M_PI);
    cairo_line_to(m_cr, x0, y0 + tl);
    if (tl > 0) cairo_arc(m_cr, x0 + tl, y0 + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
}

void GraphicsContext::fillPath() {
    const Color c = state().fill;
    // Nothing is painted, but the path is still used up, so it cannot leak into the next shape.
    if (c.isClear()) {
        cairo_new_path(m_cr);
        return;
    }
    // The path is lifted out and appended again inside the callback, so it is there whether
    // withShadow draws directly or into a group. It is held in user space, which is right because
    // the transform is the same at both moments.
    cairo_path_t* path = cairo_copy_path(m_cr);
    cairo_new_path(m_cr);
    withShadow([&] {
        cairo_new_path(m_cr);
        cairo_append_path(m_cr, path);
        fillCurrentPath(c);
    });
    // Freed only after withShadow returns, as the callback uses the raw pointer.
    cairo_path_destroy(path);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

void GraphicsContext::strokePath() {
    const Color c = state().stroke;
    if (c.isClear() || state().lineWidth <= 0) {
        cairo_new_path(m_cr);
        return;
    }
    cairo_path_t* path = cairo_copy_path(m_cr);
    cairo_new_path(m_cr);
    withShadow([&] {
        cairo_new_path(m_cr);
        cairo_append_path(m_cr, path);
        applyColorSource(c);
        // The width is in user units at the time of the stroke, so the current transform scales
        // the line as well.
        cairo_set_line_width(m_cr, state().lineWidth);
        cairo_stroke(m_cr);
    });
    cairo_path_destroy(path);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

// Clips by the current path and uses it up. A clip can only shrink; restoring an earlier saved
// state is the way to widen it again.
void GraphicsContext::clip() { cairo_clip(m_cr); }

void GraphicsContext::clipToRect(const Rect& r) {
    cairo_new_path(m_cr);
    // A negative width or height counts as 0, which clips everything away instead of mirroring the
    // rectangle.
    cairo_rectangle(m_cr, r.x(), r.y(), std::max(0.0, r.width()), std::max(0.0, r.height()));
    cairo_clip(m_cr);
}

void GraphicsContext::clipToRoundedRect(const Rect& r, double radius, unsigned corners) {
    cairo_new_path(m_cr);
    // addRoundedRect adds nothing for an empty rectangle, so a zero-sized one is put in the path
    // to clip everything away.
    if (r.isEmpty()) {
        cairo_rectangle(m_cr, 0, 0, 0, 0);
    } else {
        addRoundedRect(r, radius, corners);
    }
    cairo_clip(m_cr);
}

// Redirects later drawing into a group, as cairo has no lasting clip by an image. The result
// reaches the target only when restoreState or another caller of popMaskGroups closes the group,
// so call saveState before this to bound its effect.
void GraphicsContext::clipToMask(const Rect& r, const Image& mask) {
    SurfacePtr m = maskSurfaceFor(mask);
    if (!m || r.isEmpty()) {
        // Nothing can show through an empty mask.
        clipToRect(Rect(0, 0, 0, 0));
        return;
    }
    MaskGroup g;
    // Keeps the transform of this moment, since later drawing may change it. After the two steps
    // below, one unit is one mask pixel: a mask 100 pixels wide over 50 points gets half a point
    // for each.
    cairo_get_matrix(m_cr, &g.matrix);
    cairo_matrix_translate(&g.matrix, r.x(), r.y());
    cairo_matrix_scale(&g.matrix, r.width() / mask.pixelWidth(), r.height() / mask.pixelHeight());
    g.mask = std::move(m);
    m_masks.push_back(std::move(g));
    cairo_push_group(m_cr);
}

// Closes masks until downTo are left, newest first because the groups nest. Each result lands in
// the group or surface beneath, so several masks multiply.
void GraphicsContext::popMaskGroups(size_t downTo) {
    while (m_masks.size() > downTo) {
        MaskGroup g = std::move(m_masks.back());
        m_masks.pop_back();
        if (!m_cr) continue;
        PatternPtr content(cairo_pop_group(m_cr));
        // Set before the matrix changes: cairo ties a source to the transform in force when it is
        // set, so the drawing stays in place while the mask gets its own matrix.
        cairo_set_source(m_cr, content.get());
        cairo_save(m_cr);
        cairo_set_matrix(m_cr, &g.matrix);
        // Nothing outside the mask's rectangle; inside, the mask is stretched without its
        // edges fading (a one-pixel-wide mask covers the whole width).
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, 0, 0, cairo_image_surface_get_width(g.mask.get()),
                        cairo_image_surface_get_height(g.mask.get()));
        cairo_clip(m_cr);
        PatternPtr mp(cairo_pattern_create_for_surface(g.mask.get()));
        cairo_pattern_set_filter(mp.get(), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(mp.get(), CAIRO_EXTEND_PAD);
        cairo_mask(m_cr, mp.get());
        cairo_restore(m_cr);
        cairo_set_source_rgb(m_cr, 0, 0, 0);
    }
}

// In user space under the current transform, not in pixels; it is the box around the clip, which
// may itself be smaller or rounded.
Rect GraphicsContext::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void GraphicsContext::paintImage(const Image& whole, const Rect& r) {
    // Draws the whole image stretched over r (no shadow handling here).
    if (r.isEmpty()) return;
    // Drawn smaller than it is (on either side): the picture's copy at the drawn size, made
    // once, stands in for it. Only for a transform that keeps the axes (no turn, no shear).
    const Image* drawn = &whole;
    // Owns the smaller copy until the function returns, while drawn points into it.
    std::shared_ptr<const Image> scaled;
    const InterpolationQuality quality = state().interpolation;
    if (quality != InterpolationQuality::None && quality != InterpolationQuality::Low) {
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        if (m.xy == 0 && m.yx == 0) {
            // The size on the device, in pixels; fabs allows for mirrored drawing. A picture 400
            // pixels wide drawn over 100 points at scale 2 asks for a copy 200 wide, and the min
            // keeps the copy from exceeding the original.
            const double w = std::fabs(m.xx * r.width()), h = std::fabs(m.yy * r.height());
            const int pw = std::min(whole.pixelWidth(), int(std::lround(w)));
            const int ph = std::min(whole.pixelHeight(), int(std::lround(h)));
            // A side that rounds to no pixels keeps the whole picture, as does drawing at full
            // size or larger.
            if (pw >= 1 && ph >= 1 && (pw < whole.pixelWidth() || ph < whole.pixelHeight())) {
                scaled = whole.scaledDown(pw, ph, quality == InterpolationQuality::High);
                if (scaled) drawn = scaled.get();
            }
        }
    }
    const Image& image = *drawn;
    SurfacePtr s = surfaceOverImage(image);
    if (!s) return;
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_translate(m_cr, r.x(), r.y());
    // From here one unit is one pixel of the image used, so the smaller copy and the original fill
    // the same rectangle.
    cairo_scale(m_cr, r.width() / image.pixelWidth(), r.height() / image.pixelHeight());
    cairo_rectangle(m_cr, 0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_clip(m_cr);
    cairo_set_source_surface(m_cr, s.get(), 0, 0);
    // Filtering near the border would otherwise mix in transparency and fade the edges; the clip
    // above keeps the repeated border pixels inside r.
    cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(m_cr), filterFor(state().interpolation));
    cairo_paint_with_alpha(m_cr, state().alpha);
    cairo_restore(m_cr);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

void GraphicsContext::drawImage(const Image& image, const Rect& r) {
    if (r.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || !canDrawNow(image)) return;
    if (!image.isStretchable()) {
        withShadow([&] { paintImage(image, r); });
        return;
    }
    // Nine parts: caps keep their size (shrunk in proportion when the target is smaller).
    const EdgeInsets& in = image.capInsets;
    Size sz = image.size();
    double sc = image.scale();
    // The left and top caps take their share first and the opposite ones get at most what remains,
    // so no part has a negative size.
    double l = std::clamp(in.left, 0.0, sz.width), rt = std::clamp(in.right, 0.0, sz.width - l);
    double t = std::clamp(in.top, 0.0, sz.height), b = std::clamp(in.bottom, 0.0, sz.height - t);
    // Caps of 10 and 10 in a target 10 wide give fx 0.5: each is drawn 5 wide and the middle
    // column has no width left.
    double fx = (l + rt) > r.width() ? r.width() / (l + rt) : 1.0;
    double fy = (t + b) > r.height() ? r.height() / (t + b) : 1.0;
    // Cut positions in points, four for three parts; the source ones are multiplied by sc where
    // pixels are needed.
    double srcX[4] = {0, l, sz.width - rt, sz.width};
    double srcY[4] = {0, t, sz.height - b, sz.height};
    double dstX[4] = {r.x(), r.x() + l * fx, r.maxX() - rt * fx, r.maxX()};
    double dstY[4] = {r.y(), r.y() + t * fy, r.maxY() - b * fy, r.maxY()};
    SurfacePtr s = surfaceOverImage(image);
    if (!s) return;
    withShadow([&] {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                double sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
                double dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
                // Skips parts with no area, which would also make the scale below divide by zero
                // or become singular.
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
                cairo_save(m_cr);
                cairo_new_path(m_cr);
                cairo_rectangle(m_cr, dstX[col], dstY[row], dw, dh);
                cairo_clip(m_cr);
                cairo_translate(m_cr, dstX[col], dstY[row]);
                // Maps the part's pixels onto its target. A middle 10 points wide at image scale
                // 2, drawn 80 wide, gives 80 / 20 = 4 points for each pixel.
                cairo_scale(m_cr, dw / (sw * sc), dh / (sh * sc));
                cairo_translate(m_cr, -srcX[col] * sc, -srcY[row] * sc);
                // Only this part's pixels: a sub-surface keeps neighbours from bleeding in.
                SurfacePtr part(cairo_surface_create_for_rectangle(s.get(), srcX[col] * sc, srcY[row] * sc,
                                                                   sw * sc, sh * sc));
                // After the second translate, user space counts pixels of the whole image, so the
                // part is placed at its own offset in it.
                cairo_set_source_surface(m_cr, part.get(), srcX[col] * sc, srcY[row] * sc);
                cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(cairo_get_source(m_cr), filterFor(state().interpolation));
                cairo_paint_with_alpha(m_cr, state().alpha);
                cairo_restore(m_cr);
            }
        }
    });
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& r, Point phase) {
    SurfacePtr s = surfaceOverImage(image);
    if (!s || r.isEmpty()) return;
    withShadow([&] {
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
        cairo_clip(m_cr);
        PatternPtr p(cairo_pattern_create_for_surface(s.get()));
        cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p.get(), filterFor(state().interpolation));
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, image.scale(), image.scale());
        // Moves a tile's corner to the phase, counted from the user-space origin and not from r.
        // With scale 2 and phase 5, point 5 reads pixel 0.
        cairo_matrix_translate(&m, -phase.x, -phase.y);
        cairo_pattern_set_matrix(p.get(), &m);
        cairo_set_source(m_cr, p.get());
        cairo_paint_with_alpha(m_cr, state().alpha);
        cairo_restore(m_cr);
    });
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

// Fills the whole current clip, so a caller wanting a shape must clip first. The state's alpha is
// worked into each colour stop, and no shadow is drawn.
void GraphicsContext::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations,
                                         Point start, Point end, bool extendBefore, bool extendAfter) {
    if (colors.empty()) return;
    PatternPtr p(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
    for (size_t i = 0; i < colors.size(); ++i) {
        // A colour without a location is spread evenly by its index: three colours get 0, 0.5 and
        // 1. A single colour sits at 0, avoiding a division by zero.
        double loc = i < locations.size() ? locations[i]
                                          : (colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1));
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(p.get(), clamp01(loc), clamp01(c.r), clamp01(c.g), clamp01(c.b),
                                          clamp01(c.a) * state().alpha);
    }
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    double dx = end.x - start.x, dy = end.y - start.y;
    double len = std::hypot(dx, dy);
    if (extendBefore && extendAfter) {
        cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_PAD);
    } else if (len > 0 && (extendBefore || extendAfter)) {
        // cairo extends both ends or none: clip away the side that must stay unpainted.
        cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_PAD);
        double ux = dx / len, uy = dy / len, big = 1e5;
        Point from = extendAfter ? start : end;     // the edge of the painted half-plane
        double sign = extendAfter ? 1 : -1;         // which way it grows
        // A large rectangle with one side across the gradient at from. For a gradient from (0, 0)
        // to (0, 100) with only extendAfter, it covers y from 0 to 100000, so nothing above the
        // start is painted.
        cairo_move_to(m_cr, from.x - uy * big, from.y + ux * big);
        cairo_line_to(m_cr, from.x + uy * big, from.y - ux * big);
        cairo_line_to(m_cr, from.x + uy * big + sign * ux * big, from.y - ux * big + sign * uy * big);
        cairo_line_to(m_cr, from.x - uy * big + sign * ux * big, from.y + ux * big + sign * uy * big);
        cairo_close_path(m_cr);
        cairo_clip(m_cr);
    } else {
        // Neither end extends, or the two points coincide and give no direction for a half-plane.
        cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_NONE);
    }
    cairo_set_source(m_cr, p.get());
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

// What follows is gathered and painted as one picture at the end. Inside, alpha is 1 and the
// shadow is off because the outer values apply once to the whole; otherwise overlapping shapes
// would show through one another.
void GraphicsContext::beginTransparencyLayer() {
    saveState();
    // Taken after saveState, which may move the states in memory and makes the new one current.
    State& s = state();
    s.transparencyLayer = true;
    s.alpha = 1;
    s.shadow = false;
    cairo_push_group(m_cr);
}

void GraphicsContext::endTransparencyLayer() {
    // Close whatever was saved inside the layer first.
    while (m_states.size() > 1 && !state().transparencyLayer) restoreState();
    // No layer was open: the loop has then restored every saved state, and nothing is painted.
    if (m_states.size() <= 1) return;
    // Masks set inside the layer are nested in its group and must be painted into it before it is
    // popped.
    popMaskGroups(state().maskDepth);
    PatternPtr content(cairo_pop_group(m_cr));
    cairo_restore(m_cr);
    // With the layer's own state gone, the alpha and shadow used below are those in force before
    // the layer began.
    m_states.pop_back();
    withShadow([&] {
        cairo_set_source(m_cr, content.get());
        cairo_paint_with_alpha(m_cr, state().alpha);
    });
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

Size GraphicsContext::drawText(const std::string& text, Point p, const Font& font, const Color& color) {
    // The zero box turns off both the line fitting and the clip in the full version, so every line
    // is drawn.
    return drawText(text, Rect(p.x, p.y, 0, 0), font, color, TextAlignment::Left, LineBreakMode::WordWrap, 0);
}

// Returns the size of the laid-out text, with the height cut to the visible lines. A clear colour
// still gives the size but paints nothing.
Size GraphicsContext::drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                               TextAlignment alignment, LineBreakMode mode, int numberOfLines,
                               const std::vector<TextSpan>& boldRuns) {
    if (text.empty()) return {};
    PangoLayout* layout = drawnLayout(text, font, r.size, mode, numberOfLines, alignment, boldRuns);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    Size drawn{double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
    // A layout left unbounded (one clipped line) is aligned in the box by hand.
    double dx = 0;
    if (pango_layout_get_width(layout) < 0 && r.width() > 0) {
        if (alignment == TextAlignment::Center) dx = (r.width() - drawn.width) / 2;
        if (alignment == TextAlignment::Right) dx = r.width() - drawn.width;
    }
    // Lines past the box or the line count are not drawn (pango lays out every line of a
    // wrapped text; TextMetrics counts only those that fit).
    int maxLines = numberOfLines > 0 ? numberOfLines : 0;
    if (r.height() > 0) {
        // Counts the whole lines that fit, at least one: 50 points at line height 20 gives 2. The
        // small addition keeps a box of exactly two lines from rounding down to one.
        int fit = std::max(1, int(std::floor(r.height() / TextMetrics::lineHeight(font) + 1e-6)));
        maxLines = maxLines > 0 ? std::min(maxLines, fit) : fit;
    }
    double visibleHeight = -1;
    if (maxLines > 0 && pango_layout_get_line_count(layout) > maxLines) {
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        // The iterator starts on the first line, so maxLines - 1 steps reach the last visible one,
        // whose lower edge becomes the visible height.
        for (int i = 1; i < maxLines; ++i) pango_layout_iter_next_line(it);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        pango_layout_iter_free(it);
        visibleHeight = double(y1) / PANGO_SCALE;
        drawn.height = visibleHeight;
    }
    if (!color.isClear()) {
        withShadow([&] {
            cairo_save(m_cr);
            if (visibleHeight >= 0 || (r.width() > 0 && r.height() > 0)) {
                // The clip is two points wider than the box on either side, leaving room for glyph
                // ink that reaches past it. Without a width only the height is cut.
                double cw = r.width() > 0 ? r.width() + 4 : 1e6;
                double ch = visibleHeight >= 0 ? visibleHeight : r.height() + 1;
                cairo_new_path(m_cr);
                cairo_rectangle(m_cr, r.x() - 2, r.y(), cw, ch);
                cairo_clip(m_cr);
            }
            applyColorSource(color);
            cairo_move_to(m_cr, r.x() + dx, r.y());
            pango_cairo_show_layout(m_cr, layout);
            cairo_restore(m_cr);
        });
        cairo_set_source_rgb(m_cr, 0, 0, 0);
    }
    // Gives back the reference from drawnLayout; a cached layout lives on in the cache.
    g_object_unref(layout);
    return drawn;
}

void GraphicsContext::setViewLayerPainter(ViewLayerPainter painter) { viewLayerPainter() = std::move(painter); }

// A painter that returns true has dealt with the layer itself. Sublayers come back through here,
// so it is asked about each of them when their parent is drawn plainly.
void GraphicsContext::renderLayer(const Layer& layer) {
    if (auto& painter = viewLayerPainter(); painter && painter(*this, layer)) return;
    renderPlainLayer(layer);
}

void GraphicsContext::renderPlainLayer(const Layer& layer) {
    if (layer.hidden || layer.opacity <= 0) return;
    saveState();
    bool group = layer.opacity < 1;
    if (group) {
        // Set on the state outside the layer, where endTransparencyLayer reads it: alpha 0.5 with
        // opacity 0.5 paints the finished group at 0.25. That is why the layer ends before
        // restoreState.
        setAlpha(alpha() * layer.opacity);
        beginTransparencyLayer();
    }
    drawLayerBody(layer);
    if (group) endTransparencyLayer();
    restoreState();
}

// Paints from back to front: background, gradient, contents, the layer's own drawing, sublayers,
// border. The layer's corner is at the origin; the caller has already moved there. Each stage
// saves and restores, so its clip and shadow do not reach the next.
void GraphicsContext::drawLayerBody(const Layer& layer) {
    Rect bounds(0, 0, layer.frame.width(), layer.frame.height());
    double radius = layer.cornerRadius;
    // Background, with the layer's shadow under it.
    if (!layer.backgroundColor.isClear() && !bounds.isEmpty()) {
        saveState();
        // Set before any clip to the bounds, since the shadow falls outside them.
        if (layer.shadowOpacity > 0)
            setShadow(layer.shadowOffset, layer.shadowRadius, layer.shadowColor.withAlpha(layer.shadowColor.a * layer.shadowOpacity));
        setFillColor(layer.backgroundColor);
        beginPath();
        addRoundedRect(bounds, radius);
        fillPath();
        restoreState();
    }
    saveState();
    // Rounded corners alone are enough to clip the layer's own content; sublayers are clipped
    // below only when masksToBounds is set.
    if (radius > 0 || layer.masksToBounds) clipToRoundedRect(bounds, radius);
    if (layer.isGradient && !layer.gradientColors.empty() && !bounds.isEmpty()) {
        drawLinearGradient(layer.gradientColors, layer.gradientLocations,
                           {layer.startPoint.x * bounds.width(), layer.startPoint.y * bounds.height()},
                           {layer.endPoint.x * bounds.width(), layer.endPoint.y * bounds.height()}, true, true);
    }
    if (layer.contents) drawImage(*layer.contents, bounds);
    // A layer may also draw by itself through LayerContentDrawing; its drawing goes over the
    // contents, inside the same clip.
    if (auto* own = dynamic_cast<LayerContentDrawing*>(const_cast<Layer*>(&layer))) own->drawInContext(*this);
    restoreState();
    saveState();
    if (layer.masksToBounds) clipToRoundedRect(bounds, radius);
    for (const auto& sub : layer.sublayers()) {
        if (!sub) continue;
        saveState();
        // A sublayer's frame is given in its parent's coordinates, and renderLayer draws from the
        // origin.
        translate(sub->frame.x(), sub->frame.y());
        renderLayer(*sub);
        restoreState();
    }
    restoreState();
    if (layer.borderWidth > 0 && !layer.borderColor.isClear() && !bounds.isEmpty()) {
        saveState();
        // A stroke is centred on its path, so this clip cuts off the outer half: a border of 3 is
        // stroked 6 wide and 3 remain inside.
        clipToRoundedRect(bounds, radius);
        setStrokeColor(layer.borderColor);
        // The border lies inside the bounds, as the platform draws it.
        setLineWidth(layer.borderWidth * 2);
        beginPath();
        addRoundedRect(bounds, radius);
        strokePath();
        restoreState();
    }
}

}  // namespace platform
