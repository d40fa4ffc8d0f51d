#include "platform/geometry/TextMetrics.h"

#include <cstring>

#include <pango/pangocairo.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <list>
#include <string_view>
#include <unordered_map>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/core/RunLoop.h"

namespace platform {

namespace {
// The system font: a CJK-capable sans first, so Chinese text measures as it draws; pango
// falls back through the list (and fontconfig beyond it) for glyphs a family lacks.
const char* kSystemFamilies = "Noto Sans CJK SC, Noto Sans SC, WenQuanYi Micro Hei, Droid Sans Fallback, DejaVu Sans, Sans";

struct MeasuringContext {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    MeasuringContext() {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        // unhinted metrics: the same layout at every screen scale
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, opts);
        cairo_font_options_destroy(opts);
        pango_cairo_context_set_resolution(context, 72.0);
    }
    ~MeasuringContext() {
        if (context) g_object_unref(context);
        if (fontMap) g_object_unref(fontMap);
    }
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;
};

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};

}  // namespace

namespace {

// A context warmed on a worker, waiting for the main thread to take it. Handed over under
// the lock, so the main thread sees everything the worker wrote into it.
std::mutex& preparedMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<MeasuringContext>& preparedSlot() {
    static auto* slot = new std::unique_ptr<MeasuringContext>();  // never destroyed: outlives threads
    return *slot;
}

}  // namespace

PangoContext* TextMetrics::context() {
    thread_local std::unique_ptr<MeasuringContext> ctx;
    if (!ctx) {
        if (isMainThread()) {
            std::lock_guard<std::mutex> lock(preparedMutex());
            ctx = std::move(preparedSlot());
        }
        if (!ctx) ctx = std::make_unique<MeasuringContext>();
    }
    return ctx->context;
}

void TextMetrics::prepareForMainThread(const std::vector<Font>& fonts) {
    if (isMainThread()) return;
    auto ctx = std::make_unique<MeasuringContext>();
    // Each size in both weights: pages set the weight in code as often as the files name it.
    std::vector<Font> all{Font::system(15), Font::boldSystem(15)};
    for (Font f : fonts) {
        for (bool bold : {false, true}) {
            f.bold = bold;
            if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(f);
        }
    }
    // The faces the pages use: CJK, Latin and digits in every size and weight. The check-box
    // symbols come from a fallback face, whose loading is the slow part: loaded once, in the
    // first font; each size of it measured here would keep a font of its own (about 50 kB).
    bool first = true;
    for (const Font& font : all) {
        std::unique_ptr<PangoLayout, LayoutDeleter> pl(pango_layout_new(ctx->context));
        const char* sample = first ? "公交查询 Bus 0123456789 ☑☐" : "公交查询 Bus 0123456789";
        first = false;
        configurePangoLayout(pl.get(), sample, font, {}, LineBreakMode::WordWrap, 0, TextAlignment::Left);
        int w = 0, h = 0;
        pango_layout_get_size(pl.get(), &w, &h);
    }
    std::lock_guard<std::mutex> lock(preparedMutex());
    preparedSlot() = std::move(ctx);
}

std::string TextMetrics::familyFor(const Font& font) {
    if (font.family.empty()) return kSystemFamilies;
    return font.family + ", " + kSystemFamilies;
}

void TextMetrics::applyBoldRuns(PangoLayout* layout, const std::vector<TextSpan>& boldRuns) {
    if (!layout || boldRuns.empty()) return;
    const size_t size = std::strlen(pango_layout_get_text(layout));
    PangoAttrList* attrs = pango_attr_list_new();
    for (const auto& run : boldRuns) {
        if (run.byteStart >= size || run.byteLength == 0) continue;
        PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
        bold->start_index = unsigned(run.byteStart);
        bold->end_index = unsigned(std::min(size, run.byteStart + run.byteLength));
        pango_attr_list_insert(attrs, bold);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

void TextMetrics::configurePangoLayout(PangoLayout* layout, const std::string& text, const Font& font, Size box,
                                       LineBreakMode mode, int numberOfLines, TextAlignment alignment) {
    if (!layout) return;
    PangoFontDescription* desc = pango_font_description_new();
    std::string family = familyFor(font);
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0, font.size) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    bool clipOneLine = mode == LineBreakMode::Clip && numberOfLines == 1;
    if (box.width > 0 && !clipOneLine) pango_layout_set_width(layout, int(box.width * PANGO_SCALE));
    else pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);

    PangoEllipsizeMode ell = PANGO_ELLIPSIZE_NONE;
    if (mode == LineBreakMode::TruncateHead) ell = PANGO_ELLIPSIZE_START;
    if (mode == LineBreakMode::TruncateMiddle) ell = PANGO_ELLIPSIZE_MIDDLE;
    if (mode == LineBreakMode::TruncateTail) ell = PANGO_ELLIPSIZE_END;
    if (box.width <= 0) ell = PANGO_ELLIPSIZE_NONE;
    pango_layout_set_ellipsize(layout, ell);
    if (ell != PANGO_ELLIPSIZE_NONE) {
        int lines = numberOfLines;
        if (box.height > 0) {
            int fit = std::max(1, int(std::floor(box.height / lineHeight(font) + 1e-6)));
            lines = lines > 0 ? std::min(lines, fit) : fit;
        }
        // negative height: at most that many lines, the last one ellipsized. No limit at all
        // (any number of lines in an open box) cuts nothing; -1 would mean one line.
        if (lines > 0) pango_layout_set_height(layout, -lines);
        else pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    } else {
        pango_layout_set_height(layout, -1);
    }
    pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
    switch (alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
}

std::string TextMetrics::layoutKey(const std::string& text, const Font& font, Size box, LineBreakMode mode, int lines,
                                   TextAlignment alignment, const std::vector<TextSpan>& boldRuns) {
    std::string key;
    key.reserve(text.size() + font.family.size() + 48 + boldRuns.size() * 16);
    auto add = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    const double numbers[] = {font.size, box.width, box.height};
    add(numbers, sizeof numbers);
    const int small[] = {int(font.bold), int(mode), lines, int(alignment), int(font.family.size())};
    add(small, sizeof small);
    key += font.family;
    for (const auto& run : boldRuns) {
        add(&run.byteStart, sizeof run.byteStart);
        add(&run.byteLength, sizeof run.byteLength);
    }
    key += '\0';
    key += text;
    return key;
}

namespace {
// Measured texts remembered by everything that decides their layout, on each thread that
// measures: pages and cells measure the same titles again and again, and a measurement is
// a pango layout (tens of microseconds; the first of a font far more). Least recently used
// go first; long texts are not kept, so the memory stays bounded (about 1k short entries).
class LayoutCache {
public:
    static constexpr size_t kEntries = 1024;
    static constexpr size_t kLongestText = 512;  // bytes

    const TextLayout* find(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return &it->second->second;
    }
    void add(std::string key, const TextLayout& layout) {
        if (m_index.count(key)) return;
        m_order.emplace_front(std::move(key), layout);
        m_index.emplace(m_order.front().first, m_order.begin());
        if (m_order.size() > kEntries) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }
    static LayoutCache& forThisThread() {
        thread_local LayoutCache cache;
        return cache;
    }

private:
    using Entry = std::pair<std::string, TextLayout>;
    std::list<Entry> m_order;  // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;  // views into m_order's keys
};
}  // namespace

TextLayout TextMetrics::layout(const std::string& text, const Font& font, Size box, LineBreakMode mode,
                               int numberOfLines, TextAlignment alignment, const std::vector<TextSpan>& boldRuns) {
    if (text.empty()) return {};
    if (text.size() > LayoutCache::kLongestText)
        return layoutUncached(text, font, box, mode, numberOfLines, alignment, boldRuns);
    auto& cache = LayoutCache::forThisThread();
    std::string key = TextMetrics::layoutKey(text, font, box, mode, numberOfLines, alignment, boldRuns);
    if (const TextLayout* known = cache.find(key)) return *known;
    TextLayout out = layoutUncached(text, font, box, mode, numberOfLines, alignment, boldRuns);
    cache.add(std::move(key), out);
    return out;
}

TextLayout TextMetrics::layoutUncached(const std::string& text, const Font& font, Size box, LineBreakMode mode,
                                       int numberOfLines, TextAlignment alignment, const std::vector<TextSpan>& boldRuns) {
    TextLayout out;
    if (text.empty()) return out;
    std::unique_ptr<PangoLayout, LayoutDeleter> pl(pango_layout_new(context()));
    configurePangoLayout(pl.get(), text, font, box, mode, numberOfLines, alignment);
    applyBoldRuns(pl.get(), boldRuns);

    int maxLines = numberOfLines > 0 ? numberOfLines : 0;
    if (box.height > 0) {
        int fit = std::max(1, int(std::floor(box.height / lineHeight(font) + 1e-6)));
        maxLines = maxLines > 0 ? std::min(maxLines, fit) : fit;
    }

    PangoLayoutIter* it = pango_layout_get_iter(pl.get());
    double width = 0, height = 0;
    int total = pango_layout_get_line_count(pl.get());
    do {
        if (maxLines > 0 && int(out.lines.size()) >= maxLines) break;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        TextLine tl;
        tl.byteStart = size_t(line->start_index);
        tl.byteLength = size_t(line->length);
        tl.width = double(logical.width) / PANGO_SCALE;
        tl.height = double(y1 - y0) / PANGO_SCALE;
        tl.baseline = double(pango_layout_iter_get_baseline(it) - y0) / PANGO_SCALE;
        width = std::max(width, tl.width);
        height += tl.height;
        out.lines.push_back(tl);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    out.truncated = int(out.lines.size()) < total || pango_layout_is_ellipsized(pl.get());
    if (mode == LineBreakMode::Clip && box.width > 0 && width > box.width) out.truncated = true;
    // whole points, as the platform rounds sizes up
    width = std::ceil(width - 1e-6);
    height = std::ceil(height - 1e-6);
    if (box.width > 0) width = std::min(width, box.width);
    out.size = {width, height};
    return out;
}

Size TextMetrics::measure(const std::string& text, const Font& font, Size box, LineBreakMode mode, int numberOfLines) {
    return layout(text, font, box, mode, numberOfLines, TextAlignment::Left).size;
}

double TextMetrics::lineHeight(const Font& font) {
    // one per font and thread: asked for every multi-line measurement
    thread_local std::vector<std::pair<Font, double>> known;
    for (const auto& [f, h] : known)
        if (f == font) return h;
    const double h = lineHeightUncached(font);
    if (known.size() < 64) known.emplace_back(font, h);
    return h;
}

double TextMetrics::lineHeightUncached(const Font& font) {
    std::unique_ptr<PangoLayout, LayoutDeleter> pl(pango_layout_new(context()));
    PangoFontDescription* desc = pango_font_description_new();
    std::string family = familyFor(font);
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0, font.size) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(pl.get(), desc);
    pango_font_description_free(desc);
    pango_layout_set_text(pl.get(), "Ag", 2);
    int w = 0, h = 0;
    pango_layout_get_size(pl.get(), &w, &h);
    return double(h) / PANGO_SCALE;
}

size_t TextMetrics::utf16Length(const std::string& text) {
    return size_t(icu::UnicodeString::fromUTF8(text).length());
}

std::string TextMetrics::replaceUtf16(const std::string& text, TextRange range, const std::string& replacement) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    int32_t len = u.length();
    int32_t loc = int32_t(std::min<size_t>(range.location, size_t(len)));
    int32_t n = int32_t(std::min<size_t>(range.length, size_t(len - loc)));
    u.replace(loc, n, icu::UnicodeString::fromUTF8(replacement));
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its configuration for the life of the process; the leak checker would
// report it at exit from every program that measures text. Weak, so a program may give its own.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
