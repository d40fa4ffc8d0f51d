/*
 * Lays text out with Pango and records where each cluster of characters lands, then works out from
 * those places which text can be seen. layOutAsDrawn builds the lines, glyph extents and clip;
 * offset moves such a result; readDrawnText weighs each glyph against the clip and the caller's
 * seenShare and joins the visible ones into a string. Pango measures in units of 1/PANGO_SCALE, so
 * values are divided by it before they meet the box's coordinates.
 */
#include "platform/geometry/DrawnText.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/geometry/TextMetrics.h"

namespace platform {

namespace {
struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct IterDeleter {
    void operator()(PangoLayoutIter* i) const { pango_layout_iter_free(i); }
};
constexpr const char* kEllipsis = "\u2026";
}  // namespace

// Glyphs hold only horizontal extents and take their height from the line's rect, so dy moves just
// the clip and the line rects.
DrawnText DrawnText::offset(double dx, double dy) const {
    DrawnText out = *this;
    out.clip = clip.offset(dx, dy);
    for (auto& line : out.lines) {
        line.rect = line.rect.offset(dx, dy);
        for (auto& g : line.glyphs) {
            g.minX += dx;
            g.maxX += dx;
        }
    }
    return out;
}

DrawnText layOutAsDrawn(const std::string& text, const Font& font, const Rect& box, TextAlignment alignment,
                        LineBreakMode mode, int numberOfLines, const std::vector<TextSpan>& boldRuns) {
    DrawnText out;
    if (text.empty() || box.width() <= 0) return out;
    std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_layout_new(TextMetrics::context()));
    TextMetrics::configurePangoLayout(layout.get(), text, font, box.size, mode, numberOfLines, alignment);
    TextMetrics::applyBoldRuns(layout.get(), boldRuns);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    // as drawText: a layout left unbounded (one clipped line) is aligned in the box by hand
    double dx = 0;
    // A negative width means Pango has no width to align within. Text 40 wide in a box of 100 gets
    // dx 30 when centred and 60 when right-aligned; text wider than the box gets a negative dx.
    if (pango_layout_get_width(layout.get()) < 0 && box.width() > 0) {
        const double w = double(logical.width) / PANGO_SCALE;
        if (alignment == TextAlignment::Center) dx = (box.width() - w) / 2;
        if (alignment == TextAlignment::Right) dx = box.width() - w;
    }
    int maxLines = numberOfLines > 0 ? numberOfLines : 0;
    if (box.height() > 0) {
        // The 1e-6 keeps rounding from losing a line that fits exactly. A box 50 high with lines
        // of 20 fits 2, and even a lower box keeps 1. A maxLines of 0 means no limit.
        int fit = std::max(1, int(std::floor(box.height() / TextMetrics::lineHeight(font) + 1e-6)));
        maxLines = maxLines > 0 ? std::min(maxLines, fit) : fit;
    }
    const int total = pango_layout_get_line_count(layout.get());
    double visibleHeight = -1;
    std::unique_ptr<PangoLayoutIter, IterDeleter> it(pango_layout_get_iter(layout.get()));
    size_t lastEnd = 0;
    do {
        if (maxLines > 0 && int(out.lines.size()) >= maxLines) break;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it.get());
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it.get(), &y0, &y1);
        DrawnLine dl;
        dl.rect = Rect(box.x(), box.y() + double(y0) / PANGO_SCALE, box.width(), double(y1 - y0) / PANGO_SCALE);
        // Characters between two lines' byte ranges belong to neither line. In "a\nb" the first
        // line ends at byte 1 and the second starts at 2, so the newline is kept as breakAfter.
        if (!out.lines.empty() && size_t(line->start_index) > lastEnd)
            out.lines.back().breakAfter = text.substr(lastEnd, size_t(line->start_index) - lastEnd);
        lastEnd = size_t(line->start_index + line->length);
        // the runs of this line, in order
        for (GSList* l = line->runs; l; l = l->next) {
            auto* run = static_cast<PangoGlyphItem*>(l->data);
            if (!run || !run->item || !run->glyphs) continue;
            // where the run starts on the line
            int runX = 0;
            // Runs carry no position of their own, so the widths of those before this one are
            // added up.
            for (GSList* before = line->runs; before != l; before = before->next) {
                auto* b = static_cast<PangoGlyphItem*>(before->data);
                if (b && b->glyphs) runX += pango_glyph_string_get_width(b->glyphs);
            }
            PangoRectangle lineLogical;
            pango_layout_iter_get_line_extents(it.get(), nullptr, &lineLogical);
            const double x0 = box.x() + dx + double(lineLogical.x + runX) / PANGO_SCALE;
            // An ellipsis run stands in for hidden text, so the mark itself is recorded, not the
            // characters it replaces.
            if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
                const double w = double(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
                dl.glyphs.push_back({kEllipsis, x0, x0 + w, true});
                continue;
            }
            PangoGlyphItemIter cluster;
            int x = 0;
            for (gboolean more = pango_glyph_item_iter_init_start(&cluster, run, text.c_str()); more;
                 more = pango_glyph_item_iter_next_cluster(&cluster)) {
                int w = 0;
                // The end glyph is exclusive and lies below the start in right-to-left runs. Start
                // 2, end 4 gives glyphs 2 to 3; start 4, end 2 gives 3 to 4.
                for (int g = std::min(cluster.start_glyph, cluster.end_glyph + 1);
                     g <= std::max(cluster.start_glyph, cluster.end_glyph - 1) && g < run->glyphs->num_glyphs; ++g)
                    if (g >= 0) w += run->glyphs->glyphs[g].geometry.width;
                const double gx = x0 + double(x) / PANGO_SCALE;
                dl.glyphs.push_back({text.substr(size_t(cluster.start_index), size_t(cluster.end_index - cluster.start_index)),
                                     gx, gx + double(w) / PANGO_SCALE, false});
                x += w;
            }
        }
        out.lines.push_back(std::move(dl));
        // Set only when lines are dropped, so that the clip ends at the bottom of the last kept
        // line; otherwise it stays -1 and the box decides.
        if (maxLines > 0 && total > maxLines && int(out.lines.size()) == maxLines) visibleHeight = double(y1) / PANGO_SCALE;
    } while (pango_layout_iter_next_line(it.get()));
    out.linesLeftOut = int(out.lines.size()) < total;
    // drawText's clip: two points either side, down to the last line drawn (or the box)
    const double clipHeight = visibleHeight >= 0 ? visibleHeight : box.height() > 0 ? box.height() + 1 : 1e6;
    out.clip = Rect(box.x() - 2, box.y(), box.width() > 0 ? box.width() + 4 : 1e6, clipHeight);
    return out;
}

ReadText readDrawnText(const DrawnText& drawn, const std::function<double(const Rect&)>& seenShare) {
    ReadText out;
    bool cut = false;  // characters were left out since the last one read
    auto leaveOut = [&] {
        cut = true;
        out.whole = false;
    };
    for (const auto& line : drawn.lines) {
        for (const auto& g : line.glyphs) {
            const double w = g.maxX - g.minX;
            // Only the middle half of a glyph is judged, so trimmed edges don't hide it: from 10
            // to 18, that is 12 to 16. The 0.01 minimum keeps a zero-width cluster from causing a
            // division by zero.
            const Rect middle(g.minX + w / 4, line.rect.minY(), std::max(w / 2, 0.01), line.rect.height());
            const Rect drawnPart = middle.intersection(drawn.clip);
            // The share is seenShare's fraction of the clipped part, scaled by how much of the
            // middle that part covers. Exactly half still counts as seen.
            const double share = drawnPart.isEmpty() ? 0
                                                     : seenShare(drawnPart) * drawnPart.width() * drawnPart.height() /
                                                           (middle.width() * middle.height());
            if (share < 0.5 - 1e-6) {
                leaveOut();
                continue;
            }
            if (g.ellipsis) out.whole = false;
            // The gap is marked only when a later glyph is read, so a hidden run gives one mark:
            // "abcdef" without c and d reads "ab…ef". A drawn ellipsis serves as the mark itself.
            if (cut && !g.ellipsis) out.text += kEllipsis;
            cut = false;
            out.text += g.text;
            out.any = true;
        }
        // After a cut line end the break is dropped, and the gap carries on into the next line.
        if (!cut && out.any) out.text += line.breakAfter;
    }
    if (drawn.linesLeftOut) leaveOut();
    if (cut && out.any) {
        // one ellipsis where a run of characters went, none after a drawn one
        static const std::string ell = kEllipsis;
        if (out.text.size() < ell.size() || out.text.compare(out.text.size() - ell.size(), ell.size(), ell) != 0)
            out.text += kEllipsis;
    }
    return out;
}

}  // namespace platform
