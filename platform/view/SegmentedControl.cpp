/*
 * Keeps a row of titled or pictured segments with at most one selected, and turns taps into a
 * selection. Hit testing, painting, pointNamed and tapSegment all take their positions from
 * rectForSegment, so they agree on where a segment lies. m_selected is an index into m_segments,
 * so code that inserts or removes segments must move it along. A tap reaches onTap, which finds
 * its segment through segmentAtPoint, stores it and sends value-changed; edits made by code send
 * nothing.
 */
#include "platform/view/SegmentedControl.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

namespace platform {

SegmentedControl::SegmentedControl() = default;

SegmentedControl::SegmentedControl(std::vector<std::string> titles) {
    for (auto& t : titles) m_segments.push_back({std::move(t), nullptr, 0, true});
    // Three titles make a frame 180 wide and 29 high. The segment widths are 0, so each one's
    // share starts at 60.
    setFrame(Rect(0, 0, 60.0 * double(m_segments.size()), 29));
}

SegmentedControl::SegmentedControl(Rect frame) : Control(frame) {}

void SegmentedControl::insertSegment(std::string title, size_t index, bool) {
    // An index past the end appends. The cap comes before the casts to long and int, so a huge
    // size_t never reaches them.
    index = std::min(index, m_segments.size());
    m_segments.insert(m_segments.begin() + long(index), Segment{std::move(title), nullptr, 0, true});
    // The selection stays with its segment: with 1 selected, inserting at 0 or 1 moves it to 2,
    // inserting at 2 leaves it. NoSegment is -1, below any index, so it is left alone.
    if (m_selected >= int(index)) ++m_selected;
}

void SegmentedControl::insertSegment(std::shared_ptr<Image> image, size_t index, bool) {
    index = std::min(index, m_segments.size());
    m_segments.insert(m_segments.begin() + long(index), Segment{{}, std::move(image), 0, true});
    if (m_selected >= int(index)) ++m_selected;
}

void SegmentedControl::removeSegment(size_t index, bool) {
    if (index >= m_segments.size()) return;
    m_segments.erase(m_segments.begin() + long(index));
    // Removing the selected segment clears the selection instead of passing it to a neighbour.
    // With 2 selected, removing 0 makes it 1.
    if (m_selected == int(index)) m_selected = NoSegment;
    else if (m_selected > int(index)) --m_selected;
}

void SegmentedControl::removeAllSegments() {
    m_segments.clear();
    m_selected = NoSegment;
}

void SegmentedControl::setTitle(std::string title, size_t segment) {
    if (segment < m_segments.size()) m_segments[segment].title = std::move(title);
}

std::string SegmentedControl::titleForSegment(size_t segment) const {
    return segment < m_segments.size() ? m_segments[segment].title : std::string();
}

void SegmentedControl::setImage(std::shared_ptr<Image> image, size_t segment) {
    if (segment < m_segments.size()) m_segments[segment].image = std::move(image);
}

std::shared_ptr<Image> SegmentedControl::imageForSegment(size_t segment) const {
    return segment < m_segments.size() ? m_segments[segment].image : nullptr;
}

void SegmentedControl::setWidth(double width, size_t segment) {
    // A negative width becomes 0, which puts the segment back among those sharing the remaining
    // space.
    if (segment < m_segments.size()) m_segments[segment].width = std::max(0.0, width);
}

double SegmentedControl::widthForSegment(size_t segment) const {
    return segment < m_segments.size() ? m_segments[segment].width : 0;
}

void SegmentedControl::setEnabled(bool on, size_t segment) {
    if (segment < m_segments.size()) m_segments[segment].enabled = on;
}

bool SegmentedControl::isEnabledForSegment(size_t segment) const {
    return segment < m_segments.size() && m_segments[segment].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    m_selected = index >= 0 && size_t(index) < m_segments.size() ? index : NoSegment;
}

// Set widths are taken first and the rest is split evenly. In bounds 300 wide with widths 0, 80, 0
// the share is (300 - 80) / 2 = 110, so segment 2 starts at 190 and is 110 wide.
Rect SegmentedControl::rectForSegment(size_t segment) const {
    if (segment >= m_segments.size()) return {};
    double fixed = 0;
    int flexible = 0;
    for (auto& s : m_segments) {
        if (s.width > 0) fixed += s.width;
        else ++flexible;
    }
    // Set widths may add up to more than the bounds; the share is then 0 rather than negative.
    // With no flexible segment the division is skipped.
    double share = flexible ? std::max(0.0, bounds().width() - fixed) / flexible : 0;
    double x = 0;
    for (size_t i = 0; i < segment; ++i) x += m_segments[i].width > 0 ? m_segments[i].width : share;
    double w = m_segments[segment].width > 0 ? m_segments[segment].width : share;
    return Rect(x, 0, w, bounds().height());
}

int SegmentedControl::segmentAtPoint(Point local) const {
    for (size_t i = 0; i < m_segments.size(); ++i) {
        Rect r = rectForSegment(i);
        // The right edge is excluded, so a shared border belongs to the segment on its right, and
        // a segment of zero width is never hit. The height of the point plays no part.
        if (local.x >= r.minX() && local.x < r.maxX()) return int(i);
    }
    return NoSegment;
}

void SegmentedControl::tapSegment(size_t segment) {
    Rect r = rectForSegment(segment);
    handleTap({r.midX(), r.midY()});
}

void SegmentedControl::onTap(Point local) {
    int seg = segmentAtPoint(local);
    if (seg == NoSegment || !m_segments[size_t(seg)].enabled) return;
    // tapping the selected segment again changes nothing, unless the control is momentary
    if (seg == m_selected && !m_momentary) return;
    // Stored before the actions run, so handlers read the new index, in a momentary control too.
    m_selected = seg;
    // An action may drop the last outside reference to this control, and members are still used
    // after it. This needs the control to be owned by a shared_ptr.
    auto keep = shared_from_this();
    sendActionsForControlEvents(ValueChanged);
    if (m_momentary) m_selected = NoSegment;
}

std::string SegmentedControl::dumpText() const {
    std::string out;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (i) out += " | ";
        std::string t = m_segments[i].title;
        if (t.empty() && m_segments[i].image) t = m_segments[i].image->name;
        out += int(i) == m_selected ? "[" + t + "]" : t;
    }
    return out;
}

void SegmentedControl::paint(GraphicsContext& ctx) {
    SegmentedControl& seg = *this;
    Color tint = seg.tintColor().isClear() ? paint::kTint : seg.tintColor();
    Rect b = seg.bounds().inset(0.5, 0.5);
    ctx.saveState();
    // The segment fills are square, so the clip keeps those of the first and last segment inside
    // the rounded corners.
    ctx.clipToRoundedRect(seg.bounds(), 4);
    for (size_t i = 0; i < seg.numberOfSegments(); ++i) {
        Rect r = seg.rectForSegment(i);
        bool selected = int(i) == seg.selectedSegmentIndex();
        if (selected) paint::fill(ctx, r, tint);
        if (i > 0) paint::fill(ctx, Rect(r.x(), r.y(), 1, r.height()), tint);
        Color tc = selected ? Color::white() : tint;
        // Comes after the selected colour so that a disabled segment's title is grey even when
        // selected. Pictures don't use this colour.
        if (!seg.isEnabledForSegment(i)) tc = Color::white(0.6);
        if (auto img = seg.imageForSegment(i)) {
            Size s = img->size();
            paint::imageIn(ctx, img, Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height));
        } else {
            paint::textCentred(ctx, seg.titleForSegment(i), r.inset(4, 0), Font::system(13), tc, TextAlignment::Center,
                            LineBreakMode::TruncateTail, 1);
        }
    }
    ctx.restoreState();
    // The outline is drawn after the clip is gone and on top of the fills. Its path is inset by
    // 0.5, half the line width, so the stroke stays inside the bounds.
    ctx.saveState();
    ctx.setStrokeColor(tint);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.addRoundedRect(b, 4);
    ctx.strokePath();
    ctx.restoreState();
}

std::optional<Point> SegmentedControl::pointNamed(const std::string& name) const {
    for (size_t i = 0; i < m_segments.size(); ++i) {
        std::string title = m_segments[i].title;
        if (title.empty() && m_segments[i].image) title = m_segments[i].image->name;
        // When several segments share a name, the leftmost one is found.
        if (title == name) {
            Rect r = rectForSegment(i);
            return Point{r.midX(), r.midY()};
        }
    }
    return std::nullopt;
}

}  // namespace platform
