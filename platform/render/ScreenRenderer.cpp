#include "platform/render/ScreenRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CalendarClock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/PageControl.h"
#include "platform/view/PickerView.h"
#include "platform/view/Screen.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Stepper.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBar.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/TextView.h"
#include "platform/view/Toolbar.h"
#include "platform/view/View.h"
#include "platform/view/WebView.h"
#include "platform/view/Window.h"

namespace platform {

namespace {

const Color kTint = Color::rgba(0, 0.48, 1);
const Color kHairline = Color::white(0.7);
const Color kPlaceholderText = Color::white(0.7);

std::string& statusBarTime() {
    static std::string text;
    return text;
}

bool modernLook() { return DeviceProfile::current().systemVersionNumber() >= 7; }

void fill(GraphicsContext& ctx, const Rect& r, const Color& c) { ctx.fillRectWithColor(r, c); }

void hairline(GraphicsContext& ctx, double x0, double x1, double y, const Color& c) {
    fill(ctx, Rect(x0, y, x1 - x0, 0.5), c);
}

// A labelled box where a bundle image is missing, so the gap reads on a screenshot.
void drawMissingImage(GraphicsContext& ctx, const Rect& r, const std::string& name) {
    if (r.isEmpty()) return;
    ctx.saveState();
    ctx.clipToRect(r);
    fill(ctx, r, Color::white(0.9));
    ctx.setStrokeColor(Color::white(0.6));
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRect(r.inset(0.5, 0.5));
    ctx.moveTo(r.origin);
    ctx.lineTo({r.maxX(), r.maxY()});
    ctx.moveTo({r.maxX(), r.minY()});
    ctx.lineTo({r.minX(), r.maxY()});
    ctx.strokePath();
    if (!name.empty() && r.height() >= 8) {
        Font f = Font::system(std::clamp(r.height() / 4, 6.0, 11.0));
        double lh = TextMetrics::lineHeight(f);
        fill(ctx, Rect(r.x(), r.midY() - lh / 2, r.width(), lh), Color::white(0.9, 0.85));
        ctx.drawText(name, Rect(r.x() + 1, r.midY() - lh / 2, r.width() - 2, lh), f, Color::white(0.35),
                     TextAlignment::Center, LineBreakMode::TruncateMiddle, 1);
    }
    ctx.restoreState();
}

void drawImageIn(GraphicsContext& ctx, const std::shared_ptr<Image>& img, const Rect& r) {
    if (!img) return;
    if (img->missing) {
        drawMissingImage(ctx, r, img->name);
        return;
    }
    ctx.drawImage(*img, r);
}

Rect imageRectForContentMode(ContentMode mode, Size img, const Rect& b) {
    if (img.width <= 0 || img.height <= 0) return b;
    auto centred = [&](double w, double h) { return Rect(b.midX() - w / 2, b.midY() - h / 2, w, h); };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit: {
        double f = std::min(b.width() / img.width, b.height() / img.height);
        return centred(img.width * f, img.height * f);
    }
    case ContentMode::ScaleAspectFill: {
        double f = std::max(b.width() / img.width, b.height() / img.height);
        return centred(img.width * f, img.height * f);
    }
    case ContentMode::Center: return centred(img.width, img.height);
    case ContentMode::Top: return Rect(b.midX() - img.width / 2, b.minY(), img.width, img.height);
    case ContentMode::Bottom: return Rect(b.midX() - img.width / 2, b.maxY() - img.height, img.width, img.height);
    case ContentMode::Left: return Rect(b.minX(), b.midY() - img.height / 2, img.width, img.height);
    case ContentMode::Right: return Rect(b.maxX() - img.width, b.midY() - img.height / 2, img.width, img.height);
    case ContentMode::TopLeft: return Rect(b.minX(), b.minY(), img.width, img.height);
    case ContentMode::TopRight: return Rect(b.maxX() - img.width, b.minY(), img.width, img.height);
    case ContentMode::BottomLeft: return Rect(b.minX(), b.maxY() - img.height, img.width, img.height);
    case ContentMode::BottomRight: return Rect(b.maxX() - img.width, b.maxY() - img.height, img.width, img.height);
    }
    return b;
}

// One line (or lines) of text centred vertically in r, as labels and fields place text.
void drawTextCentred(GraphicsContext& ctx, const std::string& text, const Rect& r, const Font& font, const Color& color,
                     TextAlignment align, LineBreakMode mode, int lines, const std::vector<TextSpan>& boldRuns = {}) {
    if (text.empty() || r.width() <= 0) return;
    TextLayout tl = TextMetrics::layout(text, font, r.size, mode, lines, align, boldRuns);
    double h = tl.size.height;
    ctx.drawText(text, Rect(r.x(), r.y() + (r.height() - h) / 2, r.width(), h), font, color, align, mode, lines,
                 boldRuns);
}

void drawLabel(GraphicsContext& ctx, Label& label) {
    const std::string& text = label.text();
    if (text.empty()) return;
    Rect b = label.bounds();
    Color color = label.textColor();
    if (label.isHighlighted() && !label.highlightedTextColor().isClear()) color = label.highlightedTextColor();
    if (!label.isEnabled()) color = Color::white(0.56);
    Font font = label.font();
    if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1) {
        double minSize = label.minimumFontSize() > 0 ? label.minimumFontSize() : font.size / 2;
        while (font.size > minSize && TextMetrics::measure(text, font, {0, 0}).width > b.width()) font.size -= 0.5;
    }
    ctx.saveState();
    if (!label.shadowColor().isClear()) ctx.setShadow(label.shadowOffset(), 0, label.shadowColor());
    drawTextCentred(ctx, text, b, font, color, label.textAlignment(), label.lineBreakMode(), label.numberOfLines(),
                    label.boldRuns());
    ctx.restoreState();
}

void drawImageView(GraphicsContext& ctx, ImageView& iv) {
    auto img = iv.currentImage();
    if (!img) return;
    Rect b = iv.bounds();
    if (img->missing) {
        drawMissingImage(ctx, b, img->name);
        return;
    }
    ctx.drawImage(*img, img->isStretchable() ? b : imageRectForContentMode(iv.contentMode(), img->size(), b));
}

void drawButton(GraphicsContext& ctx, Button& button) {
    // Title and image are the button's own label and image view (subviews); the state's
    // background image lies under them.
    if (auto bg = button.currentBackgroundImage()) drawImageIn(ctx, bg, button.bounds());
    if (button.isHighlighted() && button.showsTouchWhenHighlighted()) {
        ctx.saveState();
        ctx.setFillColor(Color::white(1, 0.5));
        ctx.beginPath();
        ctx.addEllipse(Rect(button.bounds().midX() - 20, button.bounds().midY() - 20, 40, 40));
        ctx.fillPath();
        ctx.restoreState();
    }
}

bool fieldSideViewShown(const std::shared_ptr<View>& v, TextFieldViewMode mode, bool editing) {
    if (!v || v->isHidden()) return false;
    switch (mode) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing;
    case TextFieldViewMode::UnlessEditing: return !editing;
    case TextFieldViewMode::Never: return false;
    }
    return false;
}

void drawTextField(GraphicsContext& ctx, TextField& field) {
    Rect b = field.bounds();
    switch (field.borderStyle()) {
    case TextBorderStyle::RoundedRect:
        ctx.saveState();
        ctx.setFillColor(Color::white());
        ctx.setStrokeColor(Color::white(0.8));
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.addRoundedRect(b.inset(0.5, 0.5), 5);
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(b.inset(0.5, 0.5), 5);
        ctx.strokePath();
        ctx.restoreState();
        break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        if (field.background()) drawImageIn(ctx, field.background(), b);
        ctx.saveState();
        ctx.setStrokeColor(field.borderStyle() == TextBorderStyle::Line ? Color::black() : Color::white(0.6));
        ctx.setLineWidth(1);
        ctx.strokeRect(b.inset(0.5, 0.5));
        ctx.restoreState();
        break;
    case TextBorderStyle::None:
        if (field.background()) drawImageIn(ctx, field.background(), b);
        break;
    }
    bool editing = field.isFirstResponder();
    double pad = field.borderStyle() == TextBorderStyle::RoundedRect ? 7 : 2;
    double x0 = b.minX() + pad, x1 = b.maxX() - pad;
    if (fieldSideViewShown(field.leftView(), field.leftViewMode(), editing)) x0 = field.leftView()->frame().maxX() + 2;
    if (fieldSideViewShown(field.rightView(), field.rightViewMode(), editing)) x1 = field.rightView()->frame().minX() - 2;
    Rect textRect(x0, b.minY(), std::max(0.0, x1 - x0), b.height());
    std::string shown = field.text();
    Color color = field.textColor();
    if (shown.empty()) {
        shown = field.placeholder();
        color = kPlaceholderText;
    } else if (field.isSecureTextEntry()) {
        // Never the secret itself: one dot per character.
        std::string dots;
        for (size_t i = 0, n = TextMetrics::utf16Length(field.text()); i < n; ++i) dots += "\u2022";
        shown = dots;
    }
    ctx.saveState();
    ctx.clipToRect(textRect);
    drawTextCentred(ctx, shown, textRect, field.font(), color, field.textAlignment(), LineBreakMode::Clip, 1);
    if (editing) {
        // the caret after the text
        double w = field.text().empty() ? 0 : TextMetrics::measure(shown, field.font(), {0, 0}).width;
        double cx = textRect.x() + std::min(w, textRect.width() - 2);
        if (field.textAlignment() == TextAlignment::Center) cx = textRect.midX() + std::min(w, textRect.width()) / 2;
        if (field.textAlignment() == TextAlignment::Right) cx = textRect.maxX() - 2;
        double lh = TextMetrics::lineHeight(field.font());
        fill(ctx, Rect(cx, textRect.midY() - lh / 2 + 2, 2, lh - 4), kTint);
    }
    ctx.restoreState();
}

void drawTextView(GraphicsContext& ctx, TextView& tv) {
    if (tv.text().empty()) return;
    Rect b = tv.bounds();
    // The text sits in the content, which scrolls with the bounds' origin.
    Size content = tv.contentSize();
    double w = b.width() - 10;
    double h = std::max(content.height, b.height()) - 16;
    ctx.drawText(tv.text(), Rect(5, 8, w, std::max(h, 1.0)), tv.font(), tv.textColor(), tv.textAlignment(),
                 LineBreakMode::WordWrap, 0);
}

void drawSwitch(GraphicsContext& ctx, Switch& sw) {
    Rect b = sw.bounds();
    Rect track(b.x(), b.y(), std::min(51.0, b.width()), std::min(31.0, b.height()));
    double r = track.height() / 2;
    ctx.saveState();
    if (sw.isOn()) {
        ctx.setFillColor(sw.onTintColor());
        ctx.beginPath();
        ctx.addRoundedRect(track, r);
        ctx.fillPath();
    } else {
        ctx.setFillColor(Color::white());
        ctx.setStrokeColor(Color::white(0.85));
        ctx.setLineWidth(1.5);
        ctx.beginPath();
        ctx.addRoundedRect(track.inset(0.75, 0.75), r);
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(track.inset(0.75, 0.75), r);
        ctx.strokePath();
    }
    double knob = track.height() - 3;
    double kx = sw.isOn() ? track.maxX() - knob - 1.5 : track.x() + 1.5;
    ctx.setShadow({0, 1.5}, 3, Color::black().withAlpha(0.3));
    ctx.setFillColor(Color::white());
    ctx.beginPath();
    ctx.addEllipse(Rect(kx, track.y() + 1.5, knob, knob));
    ctx.fillPath();
    ctx.restoreState();
}

void drawSegmentedControl(GraphicsContext& ctx, SegmentedControl& seg) {
    Color tint = seg.tintColor().isClear() ? kTint : seg.tintColor();
    Rect b = seg.bounds().inset(0.5, 0.5);
    ctx.saveState();
    ctx.clipToRoundedRect(seg.bounds(), 4);
    for (size_t i = 0; i < seg.numberOfSegments(); ++i) {
        Rect r = seg.rectForSegment(i);
        bool selected = int(i) == seg.selectedSegmentIndex();
        if (selected) fill(ctx, r, tint);
        if (i > 0) fill(ctx, Rect(r.x(), r.y(), 1, r.height()), tint);
        Color tc = selected ? Color::white() : tint;
        if (!seg.isEnabledForSegment(i)) tc = Color::white(0.6);
        if (auto img = seg.imageForSegment(i)) {
            Size s = img->size();
            drawImageIn(ctx, img, Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height));
        } else {
            drawTextCentred(ctx, seg.titleForSegment(i), r.inset(4, 0), Font::system(13), tc, TextAlignment::Center,
                            LineBreakMode::TruncateTail, 1);
        }
    }
    ctx.restoreState();
    ctx.saveState();
    ctx.setStrokeColor(tint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    ctx.strokePath();
    ctx.restoreState();
}

void drawStepper(GraphicsContext& ctx, Stepper& st) {
    Rect b = st.bounds().inset(0.5, 0.5);
    ctx.saveState();
    ctx.setStrokeColor(kTint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    ctx.strokePath();
    fill(ctx, Rect(b.midX() - 0.5, b.y(), 1, b.height()), kTint);
    double cy = b.midY(), lx = b.x() + b.width() / 4, rx = b.x() + b.width() * 3 / 4;
    Color minus = st.value() <= st.minimumValue() && !st.wraps() ? Color::white(0.7) : kTint;
    Color plus = st.value() >= st.maximumValue() && !st.wraps() ? Color::white(0.7) : kTint;
    fill(ctx, Rect(lx - 7, cy - 0.75, 14, 1.5), minus);
    fill(ctx, Rect(rx - 7, cy - 0.75, 14, 1.5), plus);
    fill(ctx, Rect(rx - 0.75, cy - 7, 1.5, 14), plus);
    ctx.restoreState();
}

void drawPageControl(GraphicsContext& ctx, PageControl& pc) {
    int n = pc.numberOfPages();
    if (n <= 0 || (n == 1 && pc.hidesForSinglePage())) return;
    Rect b = pc.bounds();
    double spacing = 16, d = 7;
    double x = b.midX() - (n - 1) * spacing / 2;
    ctx.saveState();
    for (int i = 0; i < n; ++i) {
        ctx.setFillColor(i == pc.currentPage() ? pc.currentPageIndicatorTintColor() : pc.pageIndicatorTintColor());
        ctx.beginPath();
        ctx.addEllipse(Rect(x + i * spacing - d / 2, b.midY() - d / 2, d, d));
        ctx.fillPath();
    }
    ctx.restoreState();
}

void drawActivityIndicator(GraphicsContext& ctx, ActivityIndicatorView& ai) {
    if (!ai.isAnimating() && ai.hidesWhenStopped()) return;
    Rect b = ai.bounds();
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    Color c = ai.color();
    if (ai.style() == ActivityIndicatorStyle::Gray && c == Color::white()) c = Color::gray();
    ctx.saveState();
    ctx.translate(b.midX(), b.midY());
    for (int i = 0; i < 12; ++i) {
        ctx.saveState();
        ctx.rotate(i * M_PI / 6);
        ctx.setFillColor(c.withAlpha(c.a * (0.25 + 0.75 * (i + 1) / 12.0)));
        ctx.beginPath();
        double w = std::max(1.5, radius * 0.18);
        ctx.addRoundedRect(Rect(-w / 2, -radius, w, radius * 0.5), w / 2);
        ctx.fillPath();
        ctx.restoreState();
    }
    ctx.restoreState();
}

void drawPicker(GraphicsContext& ctx, PickerView& picker) {
    Rect b = picker.bounds();
    int comps = picker.numberOfComponents();
    if (comps <= 0) return;
    double rowH = 32, cw = b.width() / comps, cy = b.midY();
    ctx.saveState();
    ctx.clipToRect(b);
    for (int c = 0; c < comps; ++c) {
        int rows = picker.numberOfRowsInComponent(c);
        int sel = picker.selectedRowInComponent(c);
        for (int d = -3; d <= 3; ++d) {
            int row = sel + d;
            if (row < 0 || row >= rows) continue;
            double fade = 1.0 - std::abs(d) * 0.22;
            Font f = Font::system(d == 0 ? 21 : 19);
            Rect r(b.x() + c * cw + 4, cy - rowH / 2 + d * rowH, cw - 8, rowH);
            drawTextCentred(ctx, picker.titleForRow(row, c), r, f, Color::white(d == 0 ? 0 : 0.45, fade),
                            TextAlignment::Center, LineBreakMode::TruncateTail, 1);
        }
    }
    hairline(ctx, b.minX(), b.maxX(), cy - rowH / 2, kHairline);
    hairline(ctx, b.minX(), b.maxX(), cy + rowH / 2, kHairline);
    ctx.restoreState();
}

void drawWebPage(GraphicsContext& ctx, WebView& web) {
    Rect b = web.bounds();
    double y = b.y() + 12 - (web.scrollView() ? web.scrollView()->contentOffset().y : 0);
    double w = b.width() - 24;
    if (w <= 0) return;
    ctx.saveState();
    ctx.clipToRect(b);
    if (!web.pageTitle().empty()) {
        Font tf = Font::boldSystem(18);
        Size s = TextMetrics::measure(web.pageTitle(), tf, {w, 0});
        ctx.drawText(web.pageTitle(), Rect(b.x() + 12, y, w, s.height), tf, Color::white(0.1));
        y += s.height + 10;
    }
    std::string text = web.pageText();
    // what the page's message receiver was handed, as the page would show it
    for (const auto& m : web.receivedMessages()) text += (text.empty() ? "" : "\n") + m.kind + " " + m.text;
    if (!text.empty() && y < b.maxY()) {
        ctx.drawText(text, Rect(b.x() + 12, y, w, b.maxY() - y), Font::system(15), Color::white(0.2));
    }
    ctx.restoreState();
}

void drawCellChrome(GraphicsContext& ctx, TableViewCell& cell) {
    Rect b = cell.bounds();
    bool marked = cell.isSelected() || cell.isHighlighted();
    if (marked && cell.selectionStyle() != TableViewCellSelectionStyle::None && !cell.selectedBackgroundView()) {
        Color c = cell.selectionStyle() == TableViewCellSelectionStyle::Blue && !modernLook() ? kTint : Color::white(0.85);
        fill(ctx, b, c);
    }
    if (cell.accessoryView()) return;
    double cy = b.midY(), right = b.maxX() - 15;
    ctx.saveState();
    ctx.setLineWidth(2);
    switch (cell.accessoryType()) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        ctx.setStrokeColor(Color::white(0.78));
        ctx.beginPath();
        ctx.moveTo({right - 7, cy - 6.5});
        ctx.lineTo({right - 0.5, cy});
        ctx.lineTo({right - 7, cy + 6.5});
        ctx.strokePath();
        break;
    case TableViewCellAccessoryType::Checkmark:
        ctx.setStrokeColor(kTint);
        ctx.beginPath();
        ctx.moveTo({right - 13, cy});
        ctx.lineTo({right - 8, cy + 5});
        ctx.lineTo({right, cy - 6});
        ctx.strokePath();
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        ctx.setStrokeColor(kTint);
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.addEllipse(Rect(right - 22, cy - 11, 22, 22));
        ctx.strokePath();
        ctx.drawText("i", Rect(right - 22, cy - 10, 22, 20), Font::boldSystem(14), kTint, TextAlignment::Center,
                     LineBreakMode::Clip, 1);
        break;
    case TableViewCellAccessoryType::None: break;
    }
    ctx.restoreState();
}

void drawTableSeparators(GraphicsContext& ctx, TableView& table) {
    if (table.separatorStyle() == TableViewCellSeparatorStyle::None) return;
    double inset = modernLook() && table.style() == TableViewStyle::Plain ? 15 : 0;
    for (const auto& sub : table.subviews()) {
        auto cell = std::dynamic_pointer_cast<TableViewCell>(sub);
        if (!cell || cell->isHidden() || cell->alpha() < 0.01) continue;
        Rect f = cell->frame();
        hairline(ctx, f.minX() + inset, f.maxX(), f.maxY() - 0.5, table.separatorColor());
    }
}

void drawBarBackground(GraphicsContext& ctx, View& bar, const std::shared_ptr<Image>& image, const Color& tint,
                       bool hairlineAtTop) {
    Rect b = bar.bounds();
    // On system 7 and later a bar at the top of the window runs up behind the status bar.
    Rect area = b;
    if (!hairlineAtTop && modernLook()) {
        Point top = bar.convertPointToView(b.origin, nullptr);
        if (std::abs(top.y - 20) < 0.5) area = Rect(b.x(), b.y() - 20, b.width(), b.height() + 20);
    }
    if (image) {
        drawImageIn(ctx, image, area);
    } else if (!tint.isClear()) {
        fill(ctx, area, tint);
    }
    if (hairlineAtTop)
        hairline(ctx, b.minX(), b.maxX(), b.minY(), kHairline);
    else
        hairline(ctx, b.minX(), b.maxX(), b.maxY() - 0.5, kHairline);
}

void drawOwnContent(GraphicsContext& ctx, View& view) {
    if (auto* l = dynamic_cast<Label*>(&view)) return drawLabel(ctx, *l);
    if (auto* iv = dynamic_cast<ImageView*>(&view)) return drawImageView(ctx, *iv);
    if (auto* b = dynamic_cast<Button*>(&view)) return drawButton(ctx, *b);
    if (auto* f = dynamic_cast<TextField*>(&view)) return drawTextField(ctx, *f);
    if (auto* tv = dynamic_cast<TextView*>(&view)) return drawTextView(ctx, *tv);
    if (auto* sw = dynamic_cast<Switch*>(&view)) return drawSwitch(ctx, *sw);
    if (auto* sc = dynamic_cast<SegmentedControl*>(&view)) return drawSegmentedControl(ctx, *sc);
    if (auto* st = dynamic_cast<Stepper*>(&view)) return drawStepper(ctx, *st);
    if (auto* pc = dynamic_cast<PageControl*>(&view)) return drawPageControl(ctx, *pc);
    if (auto* ai = dynamic_cast<ActivityIndicatorView*>(&view)) return drawActivityIndicator(ctx, *ai);
    if (auto* pv = dynamic_cast<PickerView*>(&view)) return drawPicker(ctx, *pv);
    if (auto* wv = dynamic_cast<WebView*>(&view)) return drawWebPage(ctx, *wv);
    if (auto* cell = dynamic_cast<TableViewCell*>(&view)) return drawCellChrome(ctx, *cell);
    if (auto* nb = dynamic_cast<NavigationBar*>(&view)) {
        Color tint = nb->barTintColor() == Color::white(0.97) ? view.backgroundColor() : nb->barTintColor();
        return drawBarBackground(ctx, *nb, nb->backgroundImage(), tint, false);
    }
    if (auto* tb = dynamic_cast<TabBar*>(&view)) return drawBarBackground(ctx, *tb, tb->backgroundImage(), Color::clear(), true);
    if (auto* bar = dynamic_cast<Toolbar*>(&view)) {
        Color c = bar->barStyle() == BarStyle::Default ? Color::white(0.97) : Color::white(0.1, 0.9);
        if (!view.backgroundColor().isClear()) c = Color::clear();
        return drawBarBackground(ctx, *bar, bar->backgroundImage(), c, true);
    }
}

void drawAfterSubviews(GraphicsContext& ctx, View& view) {
    if (auto* table = dynamic_cast<TableView*>(&view)) drawTableSeparators(ctx, *table);
}

// The view's layer look under its content: background (colour or pattern), gradient and
// contents, within the corner radius.
void drawBackground(GraphicsContext& ctx, View& view, const Rect& b) {
    const Layer& layer = view.layer();
    double radius = layer.cornerRadius;
    Color bg = view.presentationBackgroundColor();
    if (bg.isClear()) bg = layer.backgroundColor;
    if (!bg.isClear()) {
        ctx.saveState();
        if (radius > 0) ctx.clipToRoundedRect(b, radius);
        if (bg.pattern) {
            // a pattern starts at the view's own top-left
            ctx.translate(b.x(), b.y());
            ctx.fillRectWithColor(Rect(0, 0, b.width(), b.height()), bg);
        } else {
            ctx.fillRectWithColor(b, bg);
        }
        ctx.restoreState();
    }
    if (layer.isGradient || layer.contents) {
        ctx.saveState();
        ctx.clipToRoundedRect(b, radius);
        if (layer.isGradient && !layer.gradientColors.empty())
            ctx.drawLinearGradient(layer.gradientColors, layer.gradientLocations,
                                   {b.x() + layer.startPoint.x * b.width(), b.y() + layer.startPoint.y * b.height()},
                                   {b.x() + layer.endPoint.x * b.width(), b.y() + layer.endPoint.y * b.height()}, true, true);
        if (layer.contents) ctx.drawImage(*layer.contents, b);
        ctx.restoreState();
    }
}

void drawBorder(GraphicsContext& ctx, View& view, const Rect& b) {
    const Layer& layer = view.layer();
    if (layer.borderWidth <= 0 || layer.borderColor.isClear()) return;
    ctx.saveState();
    ctx.clipToRoundedRect(b, layer.cornerRadius);
    ctx.setStrokeColor(layer.borderColor);
    ctx.setLineWidth(layer.borderWidth * 2);  // half of it falls outside and is clipped
    ctx.beginPath();
    ctx.addRoundedRect(b, layer.cornerRadius);
    ctx.strokePath();
    ctx.restoreState();
}

// Draws `view` in its own bounds coordinates (the context is already there).
void drawViewBody(GraphicsContext& ctx, View& view) {
    view.layoutIfNeeded();
    Rect b = view.bounds();
    const Layer& layer = view.layer();
    double alpha = view.presentationAlpha() * layer.opacity;
    bool shadow = layer.shadowOpacity > 0 && !layer.shadowColor.isClear();
    bool group = alpha < 1 || shadow;
    ctx.saveState();
    if (shadow)
        ctx.setShadow(layer.shadowOffset, layer.shadowRadius,
                      layer.shadowColor.withAlpha(layer.shadowColor.a * layer.shadowOpacity));
    if (group) {
        ctx.setAlpha(ctx.alpha() * alpha);
        ctx.beginTransparencyLayer();
    }
    drawBackground(ctx, view, b);
    ctx.saveState();
    if (view.clipsToBounds() || layer.masksToBounds) ctx.clipToRoundedRect(b, layer.cornerRadius);
    drawOwnContent(ctx, view);
    // Layers the page added to this view's layer (gradients, reflections), in its bounds.
    for (const auto& sub : layer.sublayers()) {
        if (!sub) continue;
        ctx.saveState();
        ctx.translate(sub->frame.x(), sub->frame.y());
        ctx.renderLayer(*sub);
        ctx.restoreState();
    }
    // A copy: drawing must not trip over a subview list that changes underneath.
    auto subviews = view.subviews();
    for (const auto& sub : subviews)
        if (sub) ScreenRenderer::drawView(ctx, *sub);
    drawAfterSubviews(ctx, view);
    ctx.restoreState();
    drawBorder(ctx, view, b);
    if (group) ctx.endTransparencyLayer();
    ctx.restoreState();
}

void drawStatusBar(GraphicsContext& ctx, double width) {
    auto& app = Application::shared();
    if (app.isStatusBarHidden()) return;
    bool modern = modernLook();
    bool light = app.statusBarStyle() == StatusBarStyle::LightContent || !modern;
    if (!modern) fill(ctx, Rect(0, 0, width, 20), Color::black());
    Color c = light ? Color::white() : Color::black();
    std::string time = statusBarTime();
    if (time.empty()) time = CalendarClock::formatLocal(CalendarClock::shared().now(), "%H:%M");
    ctx.drawText(time, Rect(0, 1, width, 18), Font::boldSystem(12), c, TextAlignment::Center, LineBreakMode::Clip, 1);
    // signal dots on the left, a battery on the right
    ctx.saveState();
    ctx.setFillColor(c);
    for (int i = 0; i < 5; ++i) {
        ctx.beginPath();
        ctx.addEllipse(Rect(6 + i * 7, 7, 5.5, 5.5));
        ctx.fillPath();
    }
    ctx.setStrokeColor(c);
    ctx.setLineWidth(1);
    ctx.strokeRect(Rect(width - 31.5, 6.5, 23, 9));
    ctx.fillRect(Rect(width - 30, 8, 20, 6));
    ctx.fillRect(Rect(width - 8, 9, 1.5, 3));
    ctx.restoreState();
}

// The keyboard the platform shows under an editing field, with the field's accessory bar.
void drawKeyboard(GraphicsContext& ctx, const std::shared_ptr<View>& responder, Size screen) {
    double kh = 216, top = screen.height - kh;
    fill(ctx, Rect(0, top, screen.width, kh), Color::rgb255(209, 213, 219));
    const int rows[3] = {10, 9, 7};
    double keyW = (screen.width - 6) / 10, keyH = 42, gap = 6;
    ctx.saveState();
    ctx.setFillColor(Color::white());
    for (int r = 0; r < 3; ++r) {
        double x0 = (screen.width - rows[r] * keyW) / 2;
        for (int k = 0; k < rows[r]; ++k) {
            ctx.beginPath();
            ctx.addRoundedRect(Rect(x0 + k * keyW + 3, top + 8 + r * (keyH + 12), keyW - gap, keyH), 5);
            ctx.fillPath();
        }
    }
    ctx.beginPath();
    ctx.addRoundedRect(Rect(screen.width * 0.25, top + 8 + 3 * (keyH + 12) - 4, screen.width * 0.5, 38), 5);
    ctx.fillPath();
    ctx.restoreState();
    if (auto acc = responder->inputAccessoryView()) {
        Rect f = acc->frame();
        ctx.saveState();
        ctx.translate(0, top - f.height());
        ScreenRenderer::drawView(ctx, *acc);
        ctx.restoreState();
    }
}

bool isInTree(const std::shared_ptr<View>& v, const View* root) {
    return v && root && (v.get() == root || v->isDescendantOf(root));
}

std::shared_ptr<View> findViewForLayer(const std::shared_ptr<View>& root, const Layer& layer) {
    if (!root) return nullptr;
    if (&root->layer() == &layer) return root;
    for (const auto& sub : root->subviews())
        if (auto v = findViewForLayer(sub, layer)) return v;
    return nullptr;
}

}  // namespace

void ScreenRenderer::drawView(GraphicsContext& ctx, View& view) {
    if (view.isHidden() || view.presentationAlpha() < 0.01 || view.layer().hidden) return;
    Rect b = view.bounds();
    Point c = view.presentationCenter();
    Transform t = view.presentationTransform();
    ctx.saveState();
    // The bounds are centred on the centre, turned by the transform about it.
    ctx.translate(c.x, c.y);
    if (!t.isIdentity()) ctx.concat(t);
    ctx.translate(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
    drawViewBody(ctx, view);
    ctx.restoreState();
}

std::shared_ptr<Image> ScreenRenderer::renderView(View& view, double scale) {
    install();
    Rect b = view.bounds();
    auto ctx = GraphicsContext::createBitmap(b.size, false, scale);
    if (!ctx) return nullptr;
    ctx->translate(-b.x(), -b.y());
    drawViewBody(*ctx, view);
    return ctx->makeImage();
}

namespace {
bool g_defersLargeDecodes = false;
}  // namespace

void ScreenRenderer::setDefersLargeDecodes(bool on) { g_defersLargeDecodes = on; }

std::shared_ptr<Image> ScreenRenderer::renderKeyWindow() {
    install();
    auto window = Window::keyWindow();
    if (!window) return nullptr;
    Rect screen = Screen::main().bounds();
    auto ctx = GraphicsContext::createBitmap(screen.size, true, Screen::main().scale());
    if (!ctx) return nullptr;
    ctx->setDefersLargeDecodes(g_defersLargeDecodes);
    drawView(*ctx, *window);
    auto responder = View::currentFirstResponder();
    if (isInTree(responder, window.get()) && responder->isVisibleOnScreen()) drawKeyboard(*ctx, responder, screen.size);
    drawStatusBar(*ctx, screen.width());
    return ctx->makeImage();
}

bool ScreenRenderer::writeKeyWindowPng(const std::string& path) {
    auto img = renderKeyWindow();
    return img && img->writePng(path);
}

void ScreenRenderer::install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GraphicsContext::setViewLayerPainter([](GraphicsContext& ctx, const Layer& layer) {
        auto window = Window::keyWindow();
        auto view = findViewForLayer(window, layer);
        if (!view) return false;
        ctx.saveState();
        ctx.translate(-view->bounds().x(), -view->bounds().y());
        drawViewBody(ctx, *view);
        ctx.restoreState();
        return true;
    });
}

void ScreenRenderer::setStatusBarTime(std::string text) { statusBarTime() = std::move(text); }

}  // namespace platform
