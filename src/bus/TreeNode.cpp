#include "bus/TreeNode.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/TextMetrics.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {

// A full stop followed by a digit anywhere in the name (".5号门").
bool hasStopBeforeDigit(const std::string& name) {
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '.' && name[i + 1] >= '0' && name[i + 1] <= '9') return true;
    return false;
}

const Color kSelectedColour = Color::rgba(1.0, 208 / 255.0, 0, 0.8);

}  // namespace

std::string TreeNode::labelText(int32_t number, const std::string& name) { return std::to_string(number) + name; }

int TreeNode::labelRows(const std::string& text, int32_t number, const std::string& name) {
    int n = int(TextMetrics::utf16Length(text));
    if (number > 9) --n;
    if (name.find("（") != std::string::npos || hasStopBeforeDigit(name)) --n;
    return n;
}

double TreeNode::stationX() const { return m_nodeLabel ? m_nodeLabel->frame().midX() : frame().width() / 2; }

void TreeNode::initWithTag(const Value& station, int32_t index) {
    // A marker centred over the station reaches a little past the node (stations stand 34
    // points apart, markers are 27 wide and the dot is off the node's middle): not clipped.
    setClipsToBounds(false);
    m_nodeIndex = index;
    setNodeTag(station);
    setSelected(false);
}

void TreeNode::setNodeTag(const Value& station) { m_nodeTag = station; }

void TreeNode::setSelected(bool on) {
    m_nodeSelected = on;
    if (m_nodeLabel) m_nodeLabel->setBackgroundColor(on ? kSelectedColour : Color::clear());
}

bool TreeNode::compareNodeTag(const Value& stationId) const {
    if (stationId.isNull()) return false;
    return m_nodeTag["busStationId"] == stationId;
}

void TreeNode::layoutLabel(const std::string& text, double x) {
    if (!m_nodeLabel) return;
    // a reused node starts again from the interface file's font
    if (!m_labelFont) m_labelFont = m_nodeLabel->font();
    m_nodeLabel->setFont(*m_labelFont);
    const std::string name = m_nodeTag["busStationName"].stringValue();
    m_nodeLabel->setText(text);
    m_nodeLabel->setNumberOfLines(0);
    m_nodeLabel->setLineBreakMode(LineBreakMode::CharWrap);
    const int rows = labelRows(text, m_nodeIndex + 1, name);
    // A closing parenthesis gets a row of its own here where the counted rows expect it to
    // share one: the label is as tall as its text needs, so the name is never cut.
    const double width = m_nodeLabel->frame().width();
    const double needed = m_nodeLabel->drawnHeight(width);
    m_nodeLabel->setFrame(Rect(x, kLabelY, width, std::max(rows * kCharacterHeight, needed)));
}

void TreeNode::fitLabel(double bottom) {
    if (!m_nodeLabel || !m_labelFont) return;
    // A name taller than the room below the line (a short screen, a long name) is drawn in a
    // smaller font rather than cut at the strip's foot.
    const Rect f = m_nodeLabel->frame();
    const double room = bottom - f.y();
    if (f.maxY() <= bottom || room <= 0) return;
    Font font = *m_labelFont;
    double needed = 0;
    for (double size = font.size; size >= kSmallestFontSize; size -= 0.5) {
        font.size = size;
        needed = std::ceil(TextMetrics::measure(m_nodeLabel->text(), font, Size{f.width(), 0}, LineBreakMode::CharWrap).height);
        if (needed <= room) break;
    }
    m_nodeLabel->setFont(font);
    // no taller than the room: a label centres its text, so extra height would push it down
    m_nodeLabel->setFrame(Rect(f.x(), f.y(), f.width(), std::min(room, std::max(needed, f.height()))));
}

void StartTreeNode::initWithTag(const Value& station, int32_t index) {
    TreeNode::initWithTag(station, index);
    if (m_lineImage) {
        Rect b = m_lineImage->bounds();
        m_lineImage->setBounds(Rect(b.x(), b.y(), b.width(), 20));
    }
}

void StartTreeNode::setNodeTag(const Value& station) {
    TreeNode::setNodeTag(station);
    layoutLabel("1" + station["busStationName"].stringValue(), 0);
}

void MiddleTreeNode::setNodeTag(const Value& station) {
    TreeNode::setNodeTag(station);
    layoutLabel(labelText(m_nodeIndex + 1, station["busStationName"].stringValue()), 16);
}

void EndTreeNode::setNodeTag(const Value& station) {
    TreeNode::setNodeTag(station);
    layoutLabel(labelText(m_nodeIndex + 1, station["busStationName"].stringValue()), 16);
}

QY_BINDINGS(TreeNode) {
    return Table().outlet("nodeLabel", &Self::m_nodeLabel).outlet("lineImage", &Self::m_lineImage);
}
QY_BINDINGS(StartTreeNode) { return Table(); }
QY_BINDINGS(MiddleTreeNode) { return Table(); }
QY_BINDINGS(EndTreeNode) { return Table(); }

QY_REGISTER_VIEW(StartTreeNode)
QY_REGISTER_VIEW(MiddleTreeNode)
QY_REGISTER_VIEW(EndTreeNode)

}  // namespace qy
