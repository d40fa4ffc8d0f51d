#include "bus/TreeNodeView.h"

#include <algorithm>
#include <numeric>

#include "platform/core/Log.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"

namespace qy {

using namespace platform;

std::shared_ptr<TreeNode> TreeNodeView::loadNode(const char* file) {
    auto node = std::dynamic_pointer_cast<TreeNode>(InterfaceFile::firstTopLevelObject(file).view);
    if (!node) return nullptr;
    std::weak_ptr<TreeNodeView> weak = std::static_pointer_cast<TreeNodeView>(shared_from_this());
    node->addTarget(shared_from_this(), [weak](const std::shared_ptr<Control>& sender) {
        if (auto self = weak.lock()) self->dragInside(std::dynamic_pointer_cast<TreeNode>(sender));
    }, TouchUpInside, "dragInside:");
    return node;
}

void TreeNodeView::place(const std::shared_ptr<TreeNode>& node, double& x, int tag) {
    const double width = node->frame().width();
    node->setFrame(Rect(x, 0, width, bounds().height()));
    node->setTag(tag);
    addSubview(node);
    x += width;
}

void TreeNodeView::setTreeNodeArray(const Value& list) {
    // The same list object again: a refresh of the direction shown keeps everything.
    if (m_nodes.sameObject(list) && list.isArray()) return;
    m_current.reset();
    m_curtag = -1;
    m_nodes = list;
    m_nodeNums = int32_t(list.count());
    removeAllTreeNode();
    if (m_nodeNums == 0) return;

    if (!m_startNode) m_startNode = loadNode("StartTreeNode");
    if (!m_startNode) return;
    m_startNode->initWithTag(list[size_t(0)], 0);
    double x = kEdge;
    place(m_startNode, x, 0);
    if (m_nodeNums == 1) {
        setContentSize(Size{x + kEdge, contentSize().height});
        hideOffscreenNodes();
        return;
    }

    if (!m_endNode) m_endNode = loadNode("EndTreeNode");
    if (!m_endNode) return;
    m_endNode->initWithTag(list[size_t(m_nodeNums - 1)], m_nodeNums - 1);

    const int32_t middle = m_nodeNums - 2;
    while (int32_t(m_middleNodes.size()) < middle) {
        auto node = loadNode("MiddleTreeNode");
        if (!node) return;
        m_middleNodes.push_back(node);
    }
    for (int32_t i = 0; i < middle; ++i) {
        m_middleNodes[size_t(i)]->initWithTag(list[size_t(i + 1)], i + 1);
        place(m_middleNodes[size_t(i)], x, i + 1);
    }
    place(m_endNode, x, m_nodeNums - 1);
    setContentSize(Size{x + kEdge, contentSize().height});
    hideOffscreenNodes();
}

void TreeNodeView::hideOffscreenNodes() {
    const double left = bounds().x(), right = left + bounds().width();
    auto cull = [&](const std::shared_ptr<TreeNode>& node) {
        if (!node || !node->superview()) return;
        const Rect f = node->frame();
        node->setHidden(f.x() + f.width() < left || f.x() > right);
    };
    cull(m_startNode);
    cull(m_endNode);
    for (const auto& node : m_middleNodes) cull(node);
}

void TreeNodeView::removeAllTreeNode() {
    if (m_startNode) m_startNode->removeFromSuperview();
    if (m_endNode) m_endNode->removeFromSuperview();
    for (const auto& node : m_middleNodes) node->removeFromSuperview();
}

std::shared_ptr<TreeNode> TreeNodeView::findTreeNodeFor(const Value& stationId) const {
    if (m_nodeNums >= 1 && m_startNode && m_startNode->compareNodeTag(stationId)) return m_startNode;
    if (m_nodeNums >= 2 && m_endNode && m_endNode->compareNodeTag(stationId)) return m_endNode;
    const size_t inUse = std::min<size_t>(m_middleNodes.size(), size_t(std::max(0, m_nodeNums - 2)));
    for (size_t i = 0; i < inUse; ++i)
        if (m_middleNodes[i]->compareNodeTag(stationId)) return m_middleNodes[i];
    return nullptr;
}

Value TreeNodeView::nodeTagAtIndex(int32_t index) const {
    if (!m_nodes.isArray() || m_nodes.count() == 0 || index < 0 || index >= m_nodeNums) return {};
    return m_nodes[size_t(index)];
}

void TreeNodeView::reloadOverlays() {
    for (const auto& v : m_overlays) v->removeFromSuperview();
    m_overlays.clear();
    m_overlaysView.clear();
    auto delegate = m_treeNodeDelegate.lock();
    if (!delegate) return;
    const int32_t count = delegate->numberOfOverlays();
    for (int32_t i = 0; i < count; ++i) {
        const Value station = delegate->overLaysTagFor(i);
        auto node = findTreeNodeFor(station);
        if (!node) continue;
        const int32_t kind = delegate->overLaysTypeFor(i);
        const int tag = kind + kMarkerTagBase;
        std::shared_ptr<View> marker = node->viewWithTag(tag);
        if (marker == node) marker.reset();  // the node itself is never its own marker
        if (!marker) marker = delegate->overlaysViewFor(i);
        if (!marker) continue;
        marker->setTag(tag);
        m_overlays.push_back(marker);

        const std::string key = station.stringValue() + "-" + std::to_string(kind);
        auto counted = m_overlaysView.find(key);
        if (counted == m_overlaysView.end()) {
            m_overlaysView[key] = "1";
        } else {
            const std::string next = std::to_string(Value(counted->second).intValue() + 1);
            counted->second = next;
            auto badge = std::dynamic_pointer_cast<Button>(marker->viewWithTag(kBadgeTag));
            if (!badge) {
                badge = std::dynamic_pointer_cast<Button>(InterfaceFile::firstTopLevelObject("RedRoteButton").view);
                if (badge) {
                    const Size size = badge->frame().size;
                    badge->setFrame(Rect(marker->frame().width() - size.width, 0, size.width, size.height));
                    badge->setTag(kBadgeTag);
                    marker->addSubview(badge);
                }
            }
            if (badge) badge->setTitle(next, StateNormal);
        }
        const double width = node->frame().width();
        marker->setCenter(Point{kind == 0 ? width * 0.5 : width * 3 * 0.25, marker->frame().height() * 0.5 + 4});
        node->addSubview(marker);
    }
}

void TreeNodeView::show() {
    if (m_current) m_current->setSelected(false);
    moveTo(m_csid, true);
    if (auto node = findTreeNodeFor(m_csid)) node->setSelected(true);
    tips();
}

void TreeNodeView::moveTo(const Value& stationId, bool animated) {
    m_current = findTreeNodeFor(stationId);
    if (!m_current) return;
    const Rect f = m_current->frame();
    const double x = std::max(0.0, f.x() - (bounds().width() - f.width()) / 2);
    setContentOffset(Point{x, 0}, animated);
}

std::string TreeNodeView::tipFor(int64_t s, const Value& buses) {
    static const std::string none = "没有距离最近的车辆";
    // Sort positions of the list, not the list: it is the page's (a shared reply).
    std::vector<size_t> order(buses.count());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return buses[a]["voiceSn"].intValue() < buses[b]["voiceSn"].intValue();
    });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Value bus = buses[*it];
        const int64_t v = bus["voiceSn"].intValue();
        const Value out = bus["outstate"];
        if (v > s || (v == s && out.stringValue() == "1" && out.isText())) continue;
        if (v < 1) return none;
        if (v < s) {
            if (s - v == 1 && out.isText() && out.text() == "1") return "车辆即将进站，请做好上车准备。";
            return "最近的车还有" + std::to_string(s - v) + "站";
        }
        return out.isText() && out.text() == "0" ? "车辆已到站" : none;
    }
    return none;
}

void TreeNodeView::tips() {
    const int64_t s = m_current ? m_current->nodeTag()["sn"].intValue() : 0;
    const std::string tip = tipFor(s, m_gps);
    if (auto info = m_info.lock()) info->setText(tip);
}

void TreeNodeView::dragInside(const std::shared_ptr<TreeNode>& node) {
    if (!node) return;
    Log::debug("bus", "station node tapped: " + std::to_string(node->tag()));
    m_curtag = node->tag();
    if (auto delegate = m_treeNodeDelegate.lock()) delegate->checkedStation(node->nodeTag()["busStationId"]);
}

std::vector<std::shared_ptr<TreeNode>> TreeNodeView::nodesInUse() const {
    std::vector<std::shared_ptr<TreeNode>> out;
    if (m_nodeNums >= 1 && m_startNode) out.push_back(m_startNode);
    const size_t middle = std::min<size_t>(m_middleNodes.size(), size_t(std::max(0, m_nodeNums - 2)));
    for (size_t i = 0; i < middle; ++i) out.push_back(m_middleNodes[i]);
    if (m_nodeNums >= 2 && m_endNode) out.push_back(m_endNode);
    return out;
}

std::string TreeNodeView::screenLine() const {
    const Rect seen = bounds();
    std::string line;
    bool before = false, after = false;
    for (const auto& node : nodesInUse()) {
        const Rect f = node->frame();
        if (f.maxX() <= seen.minX()) {
            before = true;
            continue;
        }
        if (f.minX() >= seen.maxX()) {
            after = true;
            continue;
        }
        std::string item = node->nodeLabel() ? node->nodeLabel()->text() : std::string();
        if (node->selected()) item = "[" + item + "]";
        for (const auto& marker : node->subviews()) {
            if (marker->tag() < kMarkerTagBase || marker->isHidden()) continue;
            std::string says = marker->shownText();
            if (says.empty()) says = marker->screenLine();
            item += " " + says;
            auto badge = marker->viewWithTag(kBadgeTag);
            if (badge && badge != marker && !badge->isHidden()) item += "×" + badge->shownText();
        }
        line += (line.empty() ? "" : "  ") + item;
    }
    if (line.empty()) return line;
    return "stations: " + std::string(before ? "… " : "") + line + (after ? " …" : "");
}

std::optional<Point> TreeNodeView::pointNamed(const std::string& name) const {
    const Rect seen = bounds();
    for (const auto& node : nodesInUse()) {
        const Rect f = node->frame();
        if (node->isHidden() || !f.intersects(seen)) continue;
        const bool named = (node->nodeLabel() && node->nodeLabel()->text() == name) ||
                           node->nodeTag()["busStationName"].stringValue() == name;
        // the part of the node in view, so the finger lands on the strip
        const Rect shown = f.intersection(seen);
        if (named) return Point{shown.midX(), shown.midY()};
    }
    return std::nullopt;
}

QY_REGISTER_VIEW(TreeNodeView)

}  // namespace qy
