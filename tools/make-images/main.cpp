// Draws the app's bundled images (icons, tab images, buttons, backgrounds) with cairo and
// pango, at 1x and @2x, into the folder given on the command line. Every image is simple
// vector drawing so it stays crisp at both scales; nothing is copied from anywhere.
//
// Built and run by scripts/make-images; its output is committed under resources/images/.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels from 0 to 1, as cairo wants them: 0x2b7de1 gives 43/255, 125/255
// and 225/255, about 0.17, 0.49 and 0.88. Bits above the lowest 24 are ignored.
Rgb hex(unsigned v) { return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0}; }

const Rgb kBlue = hex(0x2b7de1);
const Rgb kDeepBlue = hex(0x1659b5);
const Rgb kOrange = hex(0xf39c12);
const Rgb kGreen = hex(0x27ae60);
const Rgb kRed = hex(0xe53935);
const Rgb kTeal = hex(0x16a2a8);
const Rgb kPurple = hex(0x8e5cc8);
const Rgb kPink = hex(0xe8577e);
const Rgb kGrey = hex(0x8f959e);
const Rgb kWhite = {1, 1, 1};

// The source colour stays in the context until it is replaced. The glyph functions depend on this:
// they draw in whatever colour the caller set last.
void color(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Adds a closed outline to the path and draws nothing; the caller fills or strokes it. The earlier
// path is kept, so several shapes can be gathered for one fill.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap. Clamped, a large
    // radius gives a shape with fully round ends.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo would draw a line from the last current point to the first
    // arc. The straight sides below come from that same rule, as each arc is joined to the end of
    // the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Like roundRect, this only adds to the path. The new sub-path keeps two circles in a row from
// being joined by a line.
void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// Centred text in the CJK font.
void text(cairo_t* cr, const std::string& s, double size, bool bold, Rgb c, double cx, double cy, double a = 1) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, "Noto Sans CJK SC,Noto Sans CJK,DejaVu Sans,sans-serif");
    // An absolute size is in the drawing's own units and does not depend on a font resolution.
    // Pango counts in 1/PANGO_SCALE of a unit, so sizes are multiplied on the way in and extents
    // divided on the way out.
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_font_description_set_weight(fd, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, fd);
    pango_layout_set_text(layout, s.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // Centring uses the logical box, which includes the font's line height, and not the ink.
    // Labels of the same size therefore share a baseline whatever characters they hold.
    double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
    color(cr, c, a);
    // Pango draws a layout from its top left corner, so half the width and half the height are
    // taken off the centre.
    cairo_move_to(cr, cx - w / 2, cy - h / 2);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(fd);
    g_object_unref(layout);
}

// An open arrow head pointing left or right.
void chevron(cairo_t* cr, double cx, double cy, double w, double h, bool pointsLeft, double lw) {
    // dx carries the direction: for a left arrow 9 wide it is -4.5, so the ends lie at cx + 4.5
    // and the tip at cx - 4.5.
    double dx = pointsLeft ? -w / 2 : w / 2;
    // Drops any path left unfinished by earlier drawing, which the stroke would otherwise include.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - dx, cy - h / 2);
    cairo_line_to(cr, cx + dx, cy);
    cairo_line_to(cr, cx - dx, cy + h / 2);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---- glyphs, drawn in the current source colour inside a box (x, y, s, s) ----

void glyphBus(cairo_t* cr, double x, double y, double s) {
    // Glyph measurements are fractions of the box side s, so one drawing serves a 30-point tab as
    // well as a 60-point tile.
    roundRect(cr, x + s * 0.18, y + s * 0.12, s * 0.64, s * 0.66, s * 0.1);
    cairo_fill(cr);
    cairo_save(cr);
    // CLEAR erases instead of painting, so the window and lamps become transparent holes. It
    // reaches through everything drawn so far, including a tile or pin under the glyph.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    roundRect(cr, x + s * 0.25, y + s * 0.22, s * 0.5, s * 0.24, s * 0.04);
    cairo_fill(cr);
    circle(cr, x + s * 0.31, y + s * 0.62, s * 0.05);
    circle(cr, x + s * 0.69, y + s * 0.62, s * 0.05);
    cairo_fill(cr);
    // The normal operator has to be back before the wheels are filled, or they would be erased as
    // well.
    cairo_restore(cr);
    roundRect(cr, x + s * 0.24, y + s * 0.76, s * 0.1, s * 0.12, s * 0.03);
    roundRect(cr, x + s * 0.66, y + s * 0.76, s * 0.1, s * 0.12, s * 0.03);
    cairo_fill(cr);
}

void glyphWheel(cairo_t* cr, double x, double y, double s) {
    double cx = x + s / 2, cy = y + s / 2;
    cairo_set_line_width(cr, s * 0.09);
    circle(cr, cx, cy, s * 0.34);
    cairo_stroke(cr);
    circle(cr, cx, cy, s * 0.08);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.08);
    // Angles grow clockwise on screen because y points down, so these three spokes run left, right
    // and down.
    for (double ang : {M_PI, 0.0, M_PI / 2}) {
        cairo_move_to(cr, cx, cy);
        // The spokes end at 0.32, inside the rim, whose stroke covers 0.295 to 0.385. The join is
        // hidden and nothing sticks out.
        cairo_line_to(cr, cx + std::cos(ang) * s * 0.32, cy + std::sin(ang) * s * 0.32);
    }
    cairo_stroke(cr);
}

void glyphTicket(cairo_t* cr, double x, double y, double s) {
    double l = x + s * 0.14, t = y + s * 0.26, w = s * 0.72, h = s * 0.48;
    roundRect(cr, l, t, w, h, s * 0.05);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // Circles centred on the left and right edges bite a half-round notch out of each side.
    circle(cr, l, t + h / 2, s * 0.07);
    circle(cr, l + w, t + h / 2, s * 0.07);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.03);
    double dashes[] = {s * 0.05, s * 0.04};
    // The dash pattern, line width and CLEAR operator are all undone by the restore below. A
    // leaked dash pattern would break up later strokes.
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, l + w * 0.68, t + s * 0.04);
    cairo_line_to(cr, l + w * 0.68, t + h - s * 0.04);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void glyphWrench(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    // With the origin at the box's centre, the wrench can be drawn upright and turned as a whole.
    // The turn of -45 degrees is anticlockwise on screen, so the head ends up at the upper left.
    cairo_translate(cr, x + s / 2, y + s / 2);
    cairo_rotate(cr, -M_PI / 4);
    roundRect(cr, -s * 0.07, -s * 0.12, s * 0.14, s * 0.5, s * 0.06);
    cairo_fill(cr);
    circle(cr, 0, -s * 0.2, s * 0.17);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The cut runs from -0.42 to -0.22 while the head's top edge is at -0.37, so it breaks through
    // the edge and forms open jaws instead of a hole.
    cairo_rectangle(cr, -s * 0.06, -s * 0.42, s * 0.12, s * 0.2);
    cairo_fill(cr);
    cairo_restore(cr);
}

void glyphCar(cairo_t* cr, double x, double y, double s, bool taxiSign) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.12, y + s * 0.62);
    cairo_line_to(cr, x + s * 0.16, y + s * 0.46);
    cairo_line_to(cr, x + s * 0.3, y + s * 0.44);
    cairo_line_to(cr, x + s * 0.38, y + s * 0.3);
    cairo_line_to(cr, x + s * 0.66, y + s * 0.3);
    cairo_line_to(cr, x + s * 0.76, y + s * 0.44);
    cairo_line_to(cr, x + s * 0.86, y + s * 0.47);
    cairo_line_to(cr, x + s * 0.88, y + s * 0.62);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The wheels are centred just below the body's lower edge at 0.62 and hang down to 0.72, which
    // makes them show although they have the body's colour.
    circle(cr, x + s * 0.3, y + s * 0.64, s * 0.08);
    circle(cr, x + s * 0.7, y + s * 0.64, s * 0.08);
    cairo_fill(cr);
    // The sign ends at 0.27 and the roof starts at 0.3; the gap keeps it readable as a separate
    // part in one colour.
    if (taxiSign) {
        roundRect(cr, x + s * 0.42, y + s * 0.18, s * 0.18, s * 0.09, s * 0.02);
        cairo_fill(cr);
    }
}

void glyphHeart(cairo_t* cr, double x, double y, double s) {
    double cx = x + s / 2;
    cairo_new_path(cr);
    // Starts at the bottom tip, climbs the left side to the notch at 0.32, and comes back down the
    // right. The control points mirror each other about the middle, 0.05 with 0.95 and 0.2 with
    // 0.8, so change them in pairs.
    cairo_move_to(cr, cx, y + s * 0.8);
    cairo_curve_to(cr, x + s * 0.05, y + s * 0.5, x + s * 0.2, y + s * 0.12, cx, y + s * 0.32);
    cairo_curve_to(cr, x + s * 0.8, y + s * 0.12, x + s * 0.95, y + s * 0.5, cx, y + s * 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void glyphSuitcase(cairo_t* cr, double x, double y, double s) {
    roundRect(cr, x + s * 0.18, y + s * 0.32, s * 0.64, s * 0.46, s * 0.06);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.06);
    // The handle is stroked, not filled, and its lower edge falls inside the body, so only an arch
    // shows above.
    roundRect(cr, x + s * 0.38, y + s * 0.2, s * 0.24, s * 0.16, s * 0.04);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // Cuts a thin transparent band across the full width of the body.
    cairo_rectangle(cr, x + s * 0.18, y + s * 0.48, s * 0.64, s * 0.04);
    cairo_fill(cr);
    cairo_restore(cr);
}

void glyphBag(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.2, y + s * 0.34);
    cairo_line_to(cr, x + s * 0.8, y + s * 0.34);
    cairo_line_to(cr, x + s * 0.76, y + s * 0.82);
    cairo_line_to(cr, x + s * 0.24, y + s * 0.82);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.06);
    cairo_new_path(cr);
    // With y pointing down, the arc from pi to 2 pi is the upper half of the circle. The person,
    // people, lock and pin glyphs use the same half.
    cairo_arc(cr, x + s * 0.5, y + s * 0.34, s * 0.14, M_PI, 2 * M_PI);
    cairo_stroke(cr);
}

void glyphMegaphone(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + s * 0.16, y + s * 0.42);
    cairo_line_to(cr, x + s * 0.36, y + s * 0.42);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.22);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.78);
    cairo_line_to(cr, x + s * 0.36, y + s * 0.58);
    cairo_line_to(cr, x + s * 0.16, y + s * 0.58);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    // A sixth of a turn to each side of straight right, for the sound wave in front of the horn.
    cairo_arc(cr, x + s * 0.7, y + s * 0.5, s * 0.14, -M_PI / 3, M_PI / 3);
    cairo_stroke(cr);
}

// Leaves the star as a path without filling it, unlike most glyphs here; the caller must call
// cairo_fill. It takes a centre and an outer radius instead of a box.
void glyphStar(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, starting straight up. Even ones lie on the outer radius
        // and odd ones at 0.45 of it, which gives five tips.
        double ang = -M_PI / 2 + i * M_PI / 5;
        double rr = (i % 2 == 0) ? r : r * 0.45;
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(ang) * rr, cy + std::sin(ang) * rr);
        else
            cairo_line_to(cr, cx + std::cos(ang) * rr, cy + std::sin(ang) * rr);
    }
    cairo_close_path(cr);
}

void glyphDotsGrid(cairo_t* cr, double x, double y, double s) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) circle(cr, x + s * (0.28 + 0.22 * j), y + s * (0.28 + 0.22 * i), s * 0.07);
    // One fill draws the nine dots, whose centres lie at 0.28, 0.5 and 0.72 of the box both ways.
    cairo_fill(cr);
}

void glyphMagnifier(cairo_t* cr, double x, double y, double s, double lw) {
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    circle(cr, x + s * 0.43, y + s * 0.43, s * 0.25);
    cairo_stroke(cr);
    // The lens rim crosses the diagonal at about 0.43 + 0.25 x 0.71 = 0.61, so a handle starting
    // at 0.62 meets its stroke.
    cairo_move_to(cr, x + s * 0.62, y + s * 0.62);
    cairo_line_to(cr, x + s * 0.84, y + s * 0.84);
    cairo_stroke(cr);
}

void glyphPin(cairo_t* cr, double x, double y, double w, double h) {
    // The box need not be square: the head's radius follows the width, while the length of the
    // point follows the height.
    double cx = x + w / 2, r = w * 0.42;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, y + h);
    // The curve ends exactly where the arc begins, at the left end of the head, so the outline
    // runs on without a corner line. The second curve mirrors this one.
    cairo_curve_to(cr, cx - r * 0.3, y + h * 0.75, cx - r * 1.2, y + h * 0.55, cx - r, y + r + h * 0.06);
    cairo_arc(cr, cx, y + r + h * 0.06, r, M_PI, 2 * M_PI);
    cairo_curve_to(cr, cx + r * 1.2, y + h * 0.55, cx + r * 0.3, y + h * 0.75, cx, y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void glyphPerson(cairo_t* cr, double x, double y, double s) {
    circle(cr, x + s * 0.5, y + s * 0.32, s * 0.16);
    cairo_fill(cr);
    cairo_new_path(cr);
    // A half disc with its flat side down makes the shoulders. Its top is at 0.86 - 0.3 = 0.56,
    // clear of the head, which ends at 0.48.
    cairo_arc(cr, x + s * 0.5, y + s * 0.86, s * 0.3, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void glyphPeople(cairo_t* cr, double x, double y, double s) {
    circle(cr, x + s * 0.36, y + s * 0.34, s * 0.13);
    circle(cr, x + s * 0.66, y + s * 0.3, s * 0.11);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, x + s * 0.36, y + s * 0.82, s * 0.24, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    // Closing the first body leaves the current point at its start; without a new sub-path a line
    // would run from there to the second body.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 0.68, y + s * 0.74, s * 0.2, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void glyphCalendar(cairo_t* cr, double x, double y, double s, double lw) {
    cairo_set_line_width(cr, lw);
    roundRect(cr, x + s * 0.16, y + s * 0.22, s * 0.68, s * 0.6, s * 0.06);
    cairo_stroke(cr);
    // The solid band over the top of the outlined sheet is the calendar's header; the two rows of
    // three boxes below it stand for days.
    cairo_rectangle(cr, x + s * 0.16, y + s * 0.22, s * 0.68, s * 0.14);
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) cairo_rectangle(cr, x + s * (0.26 + 0.18 * j), y + s * (0.46 + 0.16 * i), s * 0.1, s * 0.08);
    cairo_fill(cr);
}

void glyphLock(cairo_t* cr, double x, double y, double s) {
    roundRect(cr, x + s * 0.24, y + s * 0.44, s * 0.52, s * 0.4, s * 0.06);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.08);
    cairo_new_path(cr);
    // The shackle is the upper half of a ring, stroked so that its inside stays open above the
    // solid body.
    cairo_arc(cr, x + s * 0.5, y + s * 0.42, s * 0.16, M_PI, 2 * M_PI);
    cairo_stroke(cr);
}

void glyphPaper(cairo_t* cr, double x, double y, double s) {
    roundRect(cr, x + s * 0.22, y + s * 0.14, s * 0.56, s * 0.72, s * 0.05);
    cairo_fill(cr);
    cairo_save(cr);
    // The tick is stroked with CLEAR, so it shows as a gap in the sheet and needs no second
    // colour.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, s * 0.06);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x + s * 0.34, y + s * 0.5);
    cairo_line_to(cr, x + s * 0.46, y + s * 0.62);
    cairo_line_to(cr, x + s * 0.66, y + s * 0.38);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A rounded, slightly shaded square in a colour with a white glyph: the home tiles.
void tileIcon(cairo_t* cr, double w, double h, Rgb c, const std::function<void(cairo_t*, double, double, double)>& glyph) {
    // Leaves a margin of 2 points all round: a 60-point picture gets a 56-point tile starting at
    // 2.
    double s = std::min(w, h) - 4;
    double x = (w - s) / 2, y = (h - s) / 2;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + s);
    // The top is lightened and the bottom darkened from one base colour. Adding 0.12 could go past
    // 1, hence the min; scaling by 0.88 cannot leave the range.
    cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, c.r + 0.12), std::min(1.0, c.g + 0.12), std::min(1.0, c.b + 0.12));
    cairo_pattern_add_color_stop_rgb(g, 1, c.r * 0.88, c.g * 0.88, c.b * 0.88);
    roundRect(cr, x, y, s, s, s * 0.22);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The gradient was the source until now, so white has to be set after the fill and before the
    // glyph. A glyph may still pick its own colours, as the one in more_logo does.
    color(cr, kWhite);
    // The glyph gets the middle 76 percent: in a 56-point tile that is a box of about 42.6 points,
    // 6.7 in from each edge.
    glyph(cr, x + s * 0.12, y + s * 0.12, s * 0.76);
}

// A tab image: a grey outline glyph, or the blue active one.
void tabIcon(cairo_t* cr, double w, double h, bool active, const std::function<void(cairo_t*, double, double, double)>& glyph) {
    color(cr, active ? kBlue : kGrey);
    double s = std::min(w, h);
    // Glyphs expect a square box, so the largest one that fits is centred in the picture.
    glyph(cr, (w - s) / 2, (h - s) / 2, s);
}

// Paints the whole picture from top to bottom colour. One alpha applies to both ends, so a
// translucent strip is equally translucent throughout.
void verticalGradient(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, double a = 1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, a);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void cityBackground(cairo_t* cr, double w, double h) {
    verticalGradient(cr, w, h, hex(0xdcecfb), hex(0xf7fbff));
    // a low skyline along the bottom, faint
    color(cr, hex(0xc4dbf2));
    // Each pair is the left edge and height of a block on a 320 by 568 page. Both are scaled to
    // the real size, so at exactly that size the factors are 1.
    double blocks[][2] = {{0, 60}, {28, 90}, {50, 70}, {78, 120}, {104, 80}, {136, 100}, {160, 64}, {188, 130},
                          {214, 86}, {246, 110}, {270, 72}, {296, 96}};
    for (auto& b : blocks) {
        double bx = b[0] * w / 320, bh = b[1] * h / 568;
        cairo_rectangle(cr, bx, h - bh, 26 * w / 320, bh);
    }
    cairo_fill(cr);
    color(cr, hex(0xb3cfee));
    // Drawn after the blocks, so this darker ground strip covers their feet.
    cairo_rectangle(cr, 0, h - 18 * h / 568, w, 18 * h / 568);
    cairo_fill(cr);
}

void pillButton(cairo_t* cr, double w, double h, Rgb c) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, c.r + 0.1), std::min(1.0, c.g + 0.1), std::min(1.0, c.b + 0.1));
    cairo_pattern_add_color_stop_rgb(g, 1, c.r * 0.9, c.g * 0.9, c.b * 0.9);
    // The half-point inset keeps the edge inside the picture. The corner radius is fixed at 5
    // points and does not grow with the button.
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void barButton(cairo_t* cr, double w, double h, const std::string& label) {
    roundRect(cr, 4, 4, w - 8, h - 8, 5);
    color(cr, kWhite, 0.18);
    // Keeps the path after filling, so the same outline can be stroked as a border. The faint
    // white fill lets the bar behind show through.
    cairo_fill_preserve(cr);
    color(cr, kWhite, 0.85);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, label, 14, false, kWhite, w / 2, h / 2);
}

void titleStrip(cairo_t* cr, double w, double h, bool roundTop, bool roundBottom) {
    double r = 6;
    cairo_new_path(cr);
    // The outline runs clockwise from the left edge. With a round top it has to start at (0, 6),
    // where the first arc begins; starting at the corner would leave a sharp spike there.
    cairo_move_to(cr, 0, roundTop ? r : 0);
    if (roundTop) {
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
        cairo_arc(cr, w - r, r, r, 3 * M_PI / 2, 2 * M_PI);
    } else {
        cairo_line_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
    }
    if (roundBottom) {
        // Cairo joins the top right end to this arc with the straight right side, and the closing
        // line below forms the left side, so neither needs a call of its own.
        cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    } else {
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.36, 0.6, 0.92);
    cairo_pattern_add_color_stop_rgb(g, 1, kBlue.r, kBlue.g, kBlue.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void stationTag(cairo_t* cr, double w, double h, Rgb c, const std::string& label) {
    roundRect(cr, 0, 0, w, h, 3);
    color(cr, c);
    cairo_fill(cr);
    text(cr, label, 8.5, true, kWhite, w / 2, h / 2);
}

// One picture of the bundle: its file name, its size in points and how to draw it.
struct BundlePicture {
    std::string file;  // the base file name, written as file.png and file@2x.png
    // Sizes are in points, not pixels; the file at 2x has twice as many pixels each way.
    double w, h;
    // Called once for each scale with the size in points, on a fresh context that is already
    // scaled. It must set its own colour and line width, and cannot count on anything left by
    // another picture.
    std::function<void(cairo_t*, double, double)> draw;
};

// Lists the pictures in the order they are written. Nothing is drawn here: each entry holds a
// function that writeImage calls later.
std::vector<BundlePicture> bundlePictures() {
    using G = std::function<void(cairo_t*, double, double, double)>;
    // Colour and glyph are captured by value because the returned functions live on in the list
    // after this function and its locals are gone.
    auto tile = [](Rgb c, G g) { return [c, g](cairo_t* cr, double w, double h) { tileIcon(cr, w, h, c, g); }; };
    auto tab = [](bool active, G g) { return [active, g](cairo_t* cr, double w, double h) { tabIcon(cr, w, h, active, g); }; };
    G bus = glyphBus;
    G wheel = glyphWheel;
    G ticket = glyphTicket;
    G wrench = glyphWrench;
    // glyphCar takes an extra flag, so these two wrappers fix it to fit the common glyph
    // signature.
    G taxi = [](cairo_t* cr, double x, double y, double s) { glyphCar(cr, x, y, s, true); };
    G car = [](cairo_t* cr, double x, double y, double s) { glyphCar(cr, x, y, s, false); };
    G heart = glyphHeart;
    G suitcase = glyphSuitcase;
    G bag = glyphBag;
    G megaphone = glyphMegaphone;
    G grid = glyphDotsGrid;
    G customBus = [](cairo_t* cr, double x, double y, double s) {
        glyphBus(cr, x, y, s);
        // The star sits over the top right corner of the bus, and needs the fill on the next line
        // since glyphStar only lays the path.
        glyphStar(cr, x + s * 0.8, y + s * 0.2, s * 0.16);
        cairo_fill(cr);
    };
    // Drawn in a box inset by a tenth on each side, with the line width given as a share of the
    // full box.
    G search = [](cairo_t* cr, double x, double y, double s) { glyphMagnifier(cr, x + s * 0.1, y + s * 0.1, s * 0.8, s * 0.09); };
    G pin = [](cairo_t* cr, double x, double y, double s) {
        glyphPin(cr, x + s * 0.28, y + s * 0.1, s * 0.44, s * 0.78);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // The head's centre works out at about 0.1 + 0.42 x 0.44 + 0.06 x 0.78 = 0.33, so the hole
        // is in its middle. Changing the pin's box above moves that centre.
        circle(cr, x + s * 0.5, y + s * 0.33, s * 0.08);
        cairo_fill(cr);
        cairo_restore(cr);
    };
    G star = [](cairo_t* cr, double x, double y, double s) {
        // A star reaches less far down than up, about 0.81 of its radius. Centred at 0.53 it spans
        // 0.15 to 0.84 and looks centred in the box.
        glyphStar(cr, x + s / 2, y + s * 0.53, s * 0.38);
        cairo_fill(cr);
    };
    G dots = [](cairo_t* cr, double x, double y, double s) {
        for (int i = 0; i < 3; ++i) circle(cr, x + s * (0.26 + 0.24 * i), y + s * 0.5, s * 0.08);
        cairo_fill(cr);
    };
    G calendar = [](cairo_t* cr, double x, double y, double s) { glyphCalendar(cr, x, y, s, s * 0.06); };
    G person = glyphPerson;
    G people = glyphPeople;
    G flag = [](cairo_t* cr, double x, double y, double s) {
        cairo_rectangle(cr, x + s * 0.24, y + s * 0.14, s * 0.06, s * 0.72);
        cairo_fill(cr);
        // The fill before this emptied the path, so the cloth starts a new shape, beginning at the
        // pole's right edge.
        cairo_move_to(cr, x + s * 0.3, y + s * 0.16);
        cairo_line_to(cr, x + s * 0.78, y + s * 0.3);
        cairo_line_to(cr, x + s * 0.3, y + s * 0.46);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    G hands = [](cairo_t* cr, double x, double y, double s) {
        // In its smaller box the heart's tip comes to 0.06 + 0.8 x 0.6 = 0.54, which leaves a gap
        // above the bar that starts at 0.66.
        glyphHeart(cr, x + s * 0.2, y + s * 0.06, s * 0.6);
        roundRect(cr, x + s * 0.14, y + s * 0.66, s * 0.72, s * 0.14, s * 0.07);
        cairo_fill(cr);
    };
    G info = [](cairo_t* cr, double x, double y, double s) {
        cairo_set_line_width(cr, s * 0.07);
        circle(cr, x + s / 2, y + s / 2, s * 0.36);
        cairo_stroke(cr);
        circle(cr, x + s / 2, y + s * 0.32, s * 0.05);
        cairo_fill(cr);
        cairo_rectangle(cr, x + s * 0.46, y + s * 0.42, s * 0.08, s * 0.28);
        cairo_fill(cr);
    };
    G coin = [](cairo_t* cr, double x, double y, double s) {
        circle(cr, x + s / 2, y + s / 2, s * 0.38);
        cairo_fill(cr);
        // text sets its own colour, so the sign is white on a disc in the caller's colour, and
        // white remains the source afterwards.
        text(cr, "¥", s * 0.44, true, kWhite, x + s / 2, y + s / 2);
    };
    G paper = glyphPaper;

    std::vector<BundlePicture> v;
    // Home tiles.
    v.push_back({"kel_bus", 60, 60, tile(kBlue, bus)});
    v.push_back({"kel_school", 60, 60, tile(kGreen, wheel)});
    v.push_back({"kel_tickit2", 60, 60, tile(kOrange, ticket)});
    v.push_back({"kel_repair", 60, 60, tile(kTeal, wrench)});
    v.push_back({"kel_taxi", 60, 60, tile(hex(0xf1c40f), taxi)});
    v.push_back({"kel_welfare", 60, 60, tile(kPink, heart)});
    v.push_back({"kel_rent", 60, 60, tile(kPurple, car)});
    v.push_back({"kel_travel", 60, 60, tile(hex(0x3fa7d6), suitcase)});
    v.push_back({"kel_buy", 60, 60, tile(kRed, bag)});
    v.push_back({"notice_ex", 60, 60, tile(hex(0xff7043), megaphone)});
    v.push_back({"dingzgj", 60, 60, tile(kDeepBlue, customBus)});
    v.push_back({"app_more_ex", 60, 60, tile(kGrey, grid)});

    // Tab images, normal and selected.
    auto tabPair = [&](const std::string& normal, const std::string& active, G g) {
        // Both states use the same glyph and differ only in colour, so the shape cannot shift when
        // a tab is selected.
        v.push_back({normal, 30, 30, tab(false, g)});
        v.push_back({active, 30, 30, tab(true, g)});
    };
    tabPair("search1", "search_act", search);
    tabPair("sur", "sur_act", pin);
    tabPair("col", "col_act", star);
    tabPair("more1", "more_act", dots);
    tabPair("more_normal", "more_pre", dots);
    tabPair("jx_pre", "jx_pre_press", calendar);
    tabPair("jx_myinfo", "jx_myinfo_press", person);
    tabPair("jx_change_team", "jx_change_team_press", people);
    // These three have only the blue form, so they are pushed directly instead of through tabPair.
    v.push_back({"welfare_wel_rd", 30, 30, tab(true, heart)});
    v.push_back({"welfare_part_rd", 30, 30, tab(true, hands)});
    v.push_back({"welfare_act_rd", 30, 30, tab(true, flag)});

    // Small list icons (more pages, driving-school more tab).
    auto listIcon = [&](const std::string& name, Rgb c, G g) {
        // Here too the colour and glyph are copied into the stored function; only the helper
        // itself refers to the list by reference.
        v.push_back({name, 30, 30, [c, g](cairo_t* cr, double w, double h) {
                         color(cr, c);
                         double s = std::min(w, h);
                         g(cr, (w - s) / 2, (h - s) / 2, s);
                     }});
    };
    listIcon("about", kBlue, info);
    listIcon("pre", kOrange, star);
    listIcon("team", kGreen, people);
    listIcon("exam", kTeal, paper);
    listIcon("cost", kOrange, coin);
    listIcon("bus_list", kBlue, bus);
    listIcon("theName", kGrey, person);
    listIcon("thePassword", kGrey, [](cairo_t* cr, double x, double y, double s) { glyphLock(cr, x, y, s); });

    // Navigation bar pieces.
    v.push_back({"back", 33, 33, [](cairo_t* cr, double w, double h) {
                     color(cr, kWhite);
                     // The centre is moved one point left of the middle: in 33 points the arrow
                     // runs from 20 to its tip at 11, before the line width.
                     chevron(cr, w / 2 - 1, h / 2, 9, 18, true, 3);
                 }});
    v.push_back({"main", 44, 33, [](cairo_t* cr, double w, double h) {
                     // the app's mark: a sun over a wave
                     color(cr, hex(0xffd54f));
                     circle(cr, w / 2, h / 2 - 2, 8);
                     cairo_fill(cr);
                     color(cr, kWhite);
                     cairo_set_line_width(cr, 2.5);
                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                     cairo_move_to(cr, w / 2 - 15, h / 2 + 8);
                     // The wave is two curves that meet at w / 2 + 4. Its ends lie 15 points to
                     // each side of the middle, which fits the 44-point width with the round caps.
                     cairo_curve_to(cr, w / 2 - 8, h / 2 + 2, w / 2 - 2, h / 2 + 14, w / 2 + 4, h / 2 + 8);
                     cairo_curve_to(cr, w / 2 + 9, h / 2 + 3, w / 2 + 12, h / 2 + 10, w / 2 + 15, h / 2 + 8);
                     cairo_stroke(cr);
                 }});
    v.push_back({"denglu", 58, 34, [](cairo_t* cr, double w, double h) { barButton(cr, w, h, "登录"); }});
    v.push_back({"zhuxiao", 58, 34, [](cairo_t* cr, double w, double h) { barButton(cr, w, h, "注销"); }});
    v.push_back({"com_refresh", 31, 30, [](cairo_t* cr, double w, double h) {
                     color(cr, kWhite);
                     cairo_set_line_width(cr, 2.6);
                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                     cairo_new_path(cr);
                     // Sweeps 1.8 pi, or 324 degrees, from upper right clockwise, which leaves a
                     // gap of 36 degrees near the top for the arrow head.
                     cairo_arc(cr, w / 2, h / 2, 8.5, -M_PI * 0.35, M_PI * 1.45);
                     cairo_stroke(cr);
                     // The point on the ring where the arc starts, about (19.4, 7.4) here. It
                     // repeats the arc's radius and start angle, so these have to change together
                     // or the head comes loose from the ring.
                     double ax = w / 2 + 8.5 * std::cos(-M_PI * 0.35), ay = h / 2 + 8.5 * std::sin(-M_PI * 0.35);
                     cairo_move_to(cr, ax + 4.5, ay - 2.5);
                     cairo_line_to(cr, ax + 1, ay + 4.5);
                     cairo_line_to(cr, ax - 5, ay - 1);
                     cairo_close_path(cr);
                     cairo_fill(cr);
                 }});
    v.push_back({"top_bar", 320, 44, [](cairo_t* cr, double w, double h) {
                     verticalGradient(cr, w, h, hex(0x3a8ae6), kDeepBlue);
                 }});
    // The colour changes only from top to bottom, so a strip 4 points wide can be stretched
    // sideways without any visible change.
    v.push_back({"toolbar_translucent_background", 4, 44, [](cairo_t* cr, double w, double h) {
                     verticalGradient(cr, w, h, hex(0x4a4f57), hex(0x24272c), 0.9);
                 }});

    // Home screen pieces. "left" sits at the grid's right edge and points on to the next page
    // (the content moves left); "right" sits at the left edge and points back.
    v.push_back({"left", 18, 28, [](cairo_t* cr, double w, double h) {
                     color(cr, hex(0x5a6270), 0.75);
                     chevron(cr, w / 2, h / 2, 8, 18, false, 3);
                 }});
    v.push_back({"right", 18, 28, [](cairo_t* cr, double w, double h) {
                     color(cr, hex(0x5a6270), 0.75);
                     chevron(cr, w / 2, h / 2, 8, 18, true, 3);
                 }});
    v.push_back({"red_rote", 33, 33, [](cairo_t* cr, double w, double h) {
                     color(cr, kRed);
                     circle(cr, w / 2, h / 2, std::min(w, h) / 2 - 1);
                     cairo_fill(cr);
                 }});
    // The outline is 24 by 23 points with a radius of 11.5, so the round ends meet a straight
    // piece just one point wide, from x 12 to 13. That is the part that can be stretched without
    // bending the ends.
    v.push_back({"dot", 25, 24, [](cairo_t* cr, double w, double h) {
                     // stretched between 12-point caps into a badge of any width
                     roundRect(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2);
                     color(cr, kRed);
                     cairo_fill_preserve(cr);
                     color(cr, kWhite);
                     cairo_set_line_width(cr, 1.2);
                     cairo_stroke(cr);
                 }});
    v.push_back({"more_logo", 80, 80, [](cairo_t* cr, double w, double h) {
                     tileIcon(cr, w, h, kBlue, [](cairo_t* c, double x, double y, double s) {
                         // Replaces the white that tileIcon set, since the sun is yellow; text
                         // below brings its own white.
                         color(c, hex(0xffd54f));
                         circle(c, x + s / 2, y + s * 0.38, s * 0.18);
                         cairo_fill(c);
                         text(c, "晴屿", s * 0.26, true, kWhite, x + s / 2, y + s * 0.78);
                     });
                 }});
    v.push_back({"splash_logo", 100, 100, [](cairo_t* cr, double w, double h) {
                     // the app's mark on the splash page: a sun over the sea in a white disc
                     color(cr, kWhite);
                     // The radius follows the width alone and leaves 2 points at the edge, so this
                     // picture is meant to be square.
                     circle(cr, w / 2, h / 2, w / 2 - 2);
                     cairo_fill(cr);
                     color(cr, hex(0xffc83d));
                     circle(cr, w / 2, h * 0.42, w * 0.2);
                     cairo_fill(cr);
                     color(cr, kBlue);
                     cairo_set_line_width(cr, w * 0.06);
                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                     for (int i = 0; i < 2; ++i) {
                         // Two waves, at 66 and 76 percent of the height. q is a quarter of the
                         // width: with 100 points the wave runs from 22 to 78 and q is 14, so each
                         // half spans 28.
                         double y = h * (0.66 + 0.1 * i), x0 = w * 0.22, x1 = w * 0.78, q = (x1 - x0) / 4;
                         cairo_move_to(cr, x0, y);
                         // The first control point lies above the line and the second below it, at
                         // the same x, which bends each half into one crest and one trough.
                         cairo_curve_to(cr, x0 + q, y - h * 0.06, x0 + q, y + h * 0.06, x0 + 2 * q, y);
                         cairo_curve_to(cr, x0 + 3 * q, y - h * 0.06, x0 + 3 * q, y + h * 0.06, x1, y);
                         cairo_stroke(cr);
                     }
                 }});
    v.push_back({"splash", 320, 568, [](cairo_t* cr, double w, double h) {
                     verticalGradient(cr, w, h, hex(0x3a8ae6), kDeepBlue);
                     color(cr, hex(0xffd54f));
                     // The radius is in points while the position follows the height, so at
                     // another page size the sun would move but not grow.
                     circle(cr, w / 2, h * 0.34, 34);
                     cairo_fill(cr);
                     text(cr, "晴屿畅途", 30, true, kWhite, w / 2, h * 0.5);
                     text(cr, "公交 · 驾校 · 车票 · 出行", 13, false, kWhite, w / 2, h * 0.56, 0.85);
                 }});

    // Buttons and strips.
    v.push_back({"com_orange_btn", 60, 30, [](cairo_t* cr, double w, double h) { pillButton(cr, w, h, kOrange); }});
    v.push_back({"com_gray_btn", 60, 30, [](cairo_t* cr, double w, double h) { pillButton(cr, w, h, hex(0xb0b5bc)); }});
    v.push_back({"t_top", 320, 26, [](cairo_t* cr, double w, double h) { titleStrip(cr, w, h, true, false); }});
    v.push_back({"t_bottom", 320, 26, [](cairo_t* cr, double w, double h) { titleStrip(cr, w, h, true, true); }});
    v.push_back({"t_middle", 320, 26, [](cairo_t* cr, double w, double h) { titleStrip(cr, w, h, false, false); }});
    v.push_back({"down_arraw", 21, 14, [](cairo_t* cr, double w, double h) {
                     // grey: the rows it sits on are white
                     color(cr, kGrey);
                     cairo_new_path(cr);
                     // Goes from upper left down to the tip and up again: at 21 by 14 the points
                     // are (4.2, 3.5), (10.5, 10.5) and (16.8, 3.5).
                     cairo_move_to(cr, w * 0.2, h * 0.25);
                     cairo_line_to(cr, w / 2, h * 0.75);
                     cairo_line_to(cr, w * 0.8, h * 0.25);
                     cairo_set_line_width(cr, 2.2);
                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                     cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                     cairo_stroke(cr);
                 }});

    // Bus pages.
    v.push_back({"station_location", 22, 32, [](cairo_t* cr, double w, double h) {
                     color(cr, kBlue);
                     glyphPin(cr, 1, 1, w - 2, h - 2);
                     color(cr, kWhite);
                     // The bus is 13 points wide and centred on the pin's head, whose middle is
                     // near y 11. Its window and lamps are cut through the blue as well, so the
                     // map or page behind shows there.
                     glyphBus(cr, w / 2 - 6.5, 4.5, 13);
                 }});
    // The line page shows out_s for a bus standing in its station (outstate "0", the tip's
    // 车辆已到站) and in_st for one that has left it (outstate "1").
    v.push_back({"in_st", 27, 12, [](cairo_t* cr, double w, double h) { stationTag(cr, w, h, kOrange, "出站"); }});
    v.push_back({"out_s", 27, 12, [](cairo_t* cr, double w, double h) { stationTag(cr, w, h, kGreen, "进站"); }});

    // Backgrounds.
    v.push_back({"main_bg", 320, 568, cityBackground});
    v.push_back({"bg", 320, 568, [](cairo_t* cr, double w, double h) { verticalGradient(cr, w, h, hex(0xeef3f8), hex(0xf9fbfd)); }});
    return v;
}

// Draws one picture at one scale on its own surface, which starts fully transparent; whatever the
// picture leaves unpainted stays so in the file.
bool writeImage(const std::string& dir, const BundlePicture& picture, int scale) {
    int pw = int(std::lround(picture.w * scale)), ph = int(std::lround(picture.h * scale));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(s);
    // Scaling the context lets each drawing work in points at both sizes. Vectors and text are
    // rendered at the final resolution, not enlarged from the small picture.
    cairo_scale(cr, scale, scale);
    picture.draw(cr, picture.w, picture.h);
    cairo_destroy(cr);
    std::string path = dir + "/" + picture.file + (scale > 1 ? "@" + std::to_string(scale) + "x" : "") + ".png";
    // A surface that could not be created carries its error into this call, so that failure is
    // reported here too. The output folder is not created, and a missing one makes the write fail.
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    // Released before the result is looked at, so a failed write leaks nothing.
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "make-images: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-images OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int written = 0;
    for (const auto& picture : bundlePictures()) {
        for (int scale : {1, 2}) {
            // The first failure ends the run with 1, and files written before it stay in place.
            // Exit code 2 is kept for wrong arguments.
            if (!writeImage(dir, picture, scale)) return 1;
            ++written;
        }
    }
    std::printf("make-images: %d files in %s\n", written, dir.c_str());
    return 0;
}
