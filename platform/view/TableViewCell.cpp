/*
 * Builds a table row from a content view, which holds labels and an image made on demand, and from
 * backgrounds and an accessory attached to the cell itself. Making a label or the image requests a
 * layout, and layoutSubviews then divides the row between accessory and content and places the
 * parts by style. Selection and highlight both go through applySelectionLook, which updates the
 * labels, the image and the selected background. The built-in accessories and the plain selection
 * fill are drawn in paint. The cell must be owned by a shared_ptr before its content view can be
 * attached.
 */
#include "platform/view/TableViewCell.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

#include "platform/geometry/TextMetrics.h"

namespace platform {

namespace {
// Room kept at the right for a drawn accessory. With the margin, a 320-wide row leaves 320 - (20 +
// 10) = 290 for the content.
constexpr double kAccessoryWidth = 20;
constexpr double kMargin = 10;
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
    // Made here but not attached, since no shared_ptr owns the cell yet; contentView() adds it
    // later.
    m_contentView = std::make_shared<View>(Rect(0, 0, 320, 44));
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setBackgroundColor(Color::white());
}

TableViewCell::TableViewCell(Rect frame, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setFrame(frame);
}

std::shared_ptr<View> TableViewCell::contentView() const {
    // attached on first use: a view cannot take subviews while it is being constructed
    if (m_contentView->superview().get() != this && !weak_from_this().expired()) {
        auto self = const_cast<TableViewCell*>(this);
        size_t at = 0;
        // The content view goes in above the backgrounds that are attached: at 2 with both, at 0
        // with none. A selected background that is stored but not showing is not counted.
        for (auto& v : {m_backgroundView, m_selectedBackgroundView})
            if (v && v->superview().get() == this) ++at;
        self->insertSubview(m_contentView, at);
    }
    return m_contentView;
}

// Asking for the label creates it, so layout and selection code test m_textLabel directly and
// leave a label nobody asked for unmade.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_textLabel->setFont(Font::boldSystem(m_style == TableViewCellStyle::Value2 ? 12 : 17));
        m_textLabel->setBackgroundColor(Color::clear());
        if (m_style == TableViewCellStyle::Value2) m_textLabel->setTextAlignment(TextAlignment::Right);
        contentView()->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // the default style has no detail label
    if (m_style == TableViewCellStyle::Default) return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setBackgroundColor(Color::clear());
        // The default branch serves Subtitle, because the Default style has already returned null
        // above.
        switch (m_style) {
        case TableViewCellStyle::Value1:
            m_detailTextLabel->setFont(Font::system(17));
            m_detailTextLabel->setTextColor(Color::rgb255(56, 84, 135));
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailTextLabel->setFont(Font::boldSystem(15));
            break;
        default:
            m_detailTextLabel->setFont(Font::system(14));
            m_detailTextLabel->setTextColor(Color::gray());
            break;
        }
        contentView()->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        contentView()->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    // The old view leaves first, so a replacement does not leave two accessories behind, and null
    // just removes the current one. A layout must follow because the content's width depends on
    // the accessory.
    if (m_accessoryView) m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(v);
    if (m_accessoryView) addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(v);
    if (m_backgroundView) {
        // Index 0 keeps it beneath everything the cell already holds. No layout is requested here,
        // so the frame is set at once.
        insertSubview(m_backgroundView, 0);
        m_backgroundView->setFrame(bounds());
        m_backgroundView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
    if (m_selectedBackgroundView) m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(v);
    // The new view is only stored while the cell is unlit; if the cell is already lit, this
    // attaches it right away.
    applySelectionLook();
}

void TableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    applySelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    applySelectionLook();
}

// Selected and highlighted are separate flags with one look, so clearing one leaves the cell lit
// while the other holds. With selection style None neither shows, though both flags keep their
// values.
void TableViewCell::applySelectionLook() {
    bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (m_textLabel) m_textLabel->setHighlighted(lit);
    if (m_detailTextLabel) m_detailTextLabel->setHighlighted(lit);
    if (m_imageView) m_imageView->setHighlighted(lit);
    if (!m_selectedBackgroundView) return;
    if (lit) {
        // above the background view, below the content
        if (m_selectedBackgroundView->superview().get() != this) {
            size_t at = m_backgroundView && m_backgroundView->superview().get() == this ? 1 : 0;
            insertSubview(m_selectedBackgroundView, at);
        }
        m_selectedBackgroundView->setFrame(bounds());
    } else if (m_selectedBackgroundView->superview().get() == this) {
        // Removed rather than hidden, so its superview tells the other methods whether it is
        // showing. The member keeps the view alive for the next selection.
        m_selectedBackgroundView->removeFromSuperview();
    }
}

void TableViewCell::prepareForReuse() {
    // Only the selection state is cleared here. Text, image, accessory and indentation stay as the
    // previous row left them, so whoever refills the cell must set them again.
    m_selected = m_highlighted = false;
    applySelectionLook();
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double accessory = 0;
    if (m_accessoryView) {
        Rect f = m_accessoryView->frame();
        // The accessory view keeps its own size. In a 320-wide row, one 30 wide sits at 320 - 10 -
        // 30 = 280, and the content is narrowed by 40, so it ends exactly where the accessory
        // starts.
        m_accessoryView->setFrame(Rect(b.maxX() - kMargin - f.width(), b.midY() - f.height() / 2, f.width(), f.height()));
        accessory = f.width() + kMargin;
    } else if (m_accessoryType != TableViewCellAccessoryType::None) {
        accessory = kAccessoryWidth + kMargin;
    }
    if (m_backgroundView) m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this) m_selectedBackgroundView->setFrame(b);
    // Called for its side effect: it attaches the content view if that has not happened yet.
    contentView();
    m_contentView->setFrame(Rect(b.x(), b.y(), std::max(0.0, b.width() - accessory), b.height()));

    Rect c = m_contentView->bounds();
    // Each indentation level adds 10. Level 2 starts at 10 + 20 = 30, and an image 40 wide then
    // moves the text to 30 + 40 + 10 = 80.
    double x = kMargin + m_indentation * 10.0;
    if (m_imageView && m_imageView->image()) {
        Size s = m_imageView->image()->size();
        double h = std::min(s.height, c.height());
        m_imageView->setFrame(Rect(x, c.midY() - h / 2, s.width, h));
        x += s.width + kMargin;
    }
    double right = c.maxX() - kMargin;
    auto textHeight = [](const std::shared_ptr<Label>& l) {
        return std::max(TextMetrics::lineHeight(l->font()), 1.0);
    };
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel) m_textLabel->setFrame(Rect(x, 0, std::max(0.0, right - x), c.height()));
        break;
    case TableViewCellStyle::Subtitle: {
        double th = m_textLabel ? textHeight(m_textLabel) : 0;
        // An empty detail gets no height, so the title is centred alone. With a content height of
        // 44 and line heights of 20 and 16, the pair starts at 22 - 18 = 4 and the detail at 24.
        double dh = m_detailTextLabel && !m_detailTextLabel->text().empty() ? textHeight(m_detailTextLabel) : 0;
        double top = c.midY() - (th + dh) / 2;
        if (m_textLabel) m_textLabel->setFrame(Rect(x, top, std::max(0.0, right - x), th));
        if (m_detailTextLabel) m_detailTextLabel->setFrame(Rect(x, top + th, std::max(0.0, right - x), dh));
        break;
    }
    case TableViewCellStyle::Value1: {
        double dw = 0;
        if (m_detailTextLabel)
            dw = TextMetrics::measure(m_detailTextLabel->text(), m_detailTextLabel->font(), {}, LineBreakMode::Clip, 1).width;
        // The detail takes its width first and the title gets the rest. With x 10, right 310 and a
        // detail 60 wide, the detail starts at 250 and the title is 310 - 60 - 10 - 10 = 230 wide.
        // A detail too long for the row is cut to the space there is, leaving the title zero
        // width.
        dw = std::min(dw, std::max(0.0, right - x));
        if (m_detailTextLabel) m_detailTextLabel->setFrame(Rect(right - dw, 0, dw, c.height()));
        if (m_textLabel) m_textLabel->setFrame(Rect(x, 0, std::max(0.0, right - dw - x - kMargin), c.height()));
        break;
    }
    case TableViewCellStyle::Value2: {
        // The title takes a quarter of the space and the detail follows after a gap of 6. With x
        // 10 and right 310 the split is at 85, so the detail starts at 91 and is 219 wide.
        double split = x + 0.25 * std::max(0.0, right - x);
        if (m_textLabel) m_textLabel->setFrame(Rect(x, 0, std::max(0.0, split - x), c.height()));
        if (m_detailTextLabel) m_detailTextLabel->setFrame(Rect(split + 6, 0, std::max(0.0, right - split - 6), c.height()));
        break;
    }
    }
}

std::string TableViewCell::dumpText() const {
    // A custom accessory view takes the place of the drawn mark, here as in paint.
    if (m_accessoryView) return {};
    switch (m_accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator: return ">";
    case TableViewCellAccessoryType::DetailDisclosureButton: return "(>)";
    case TableViewCellAccessoryType::Checkmark: return "\u2713";
    default: return {};
    }
}

void TableViewCell::paint(GraphicsContext& ctx) {
    TableViewCell& cell = *this;
    Rect b = cell.bounds();
    bool marked = cell.isSelected() || cell.isHighlighted();
    // When a selected background view is set, that view shows the selection and the fill is
    // skipped.
    if (marked && cell.selectionStyle() != TableViewCellSelectionStyle::None && !cell.selectedBackgroundView()) {
        // The tint needs both the blue style and the older look; otherwise the fill is light grey.
        Color c = cell.selectionStyle() == TableViewCellSelectionStyle::Blue && !paint::modernLook() ? paint::kTint : Color::white(0.85);
        paint::fill(ctx, b, c);
    }
    // Returning before saveState keeps the save and restore calls paired.
    if (cell.accessoryView()) return;
    // The marks are measured leftwards from 15 short of the edge. In a 320 by 44 row right is 305
    // and cy is 22, so the disclosure mark runs from (298, 15.5) to its tip at (304.5, 22) and
    // back to (298, 28.5).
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
        ctx.setStrokeColor(paint::kTint);
        ctx.beginPath();
        ctx.moveTo({right - 13, cy});
        ctx.lineTo({right - 8, cy + 5});
        ctx.lineTo({right, cy - 6});
        ctx.strokePath();
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        ctx.setStrokeColor(paint::kTint);
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.addEllipse(Rect(right - 22, cy - 11, 22, 22));
        ctx.strokePath();
        ctx.drawText("i", Rect(right - 22, cy - 10, 22, 20), Font::boldSystem(14), paint::kTint, TextAlignment::Center,
                     LineBreakMode::Clip, 1);
        break;
    case TableViewCellAccessoryType::None: break;
    }
    ctx.restoreState();
}

}  // namespace platform
