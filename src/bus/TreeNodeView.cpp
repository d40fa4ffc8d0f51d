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
    node->fitLabel(bounds().height());
    node->setTag(tag);
    if (node->superview().get() != this) addSubview(node);  // a node kept from the last list stays
    x += width;
}

namespace {
// A station identity as a key: equal values give equal keys (a text and its number differ:
// no JSON text starts with "s").
std::string identityKey(const Value& id) { return id.isText() ? "s" + id.text() : id.toJson(); }
}  // namespace

void TreeNodeView::setTreeNodeArray(const Value& list) {
    // The same list object again: a refresh of the direction shown keeps everything.
    if (m_nodes.sameObject(list) && list.isArray()) return;
    m_current.reset();
    m_curtag = -1;
    m_nodes = list;
    m_nodeNums = int32_t(list.count());
    removeAllMarkers();
    m_nodeOf.clear();
    // Nodes the new list leaves unused go; the others are placed again where they are.
    if (m_nodeNums < 1 && m_startNode) m_startNode->removeFromSuperview();
    if (m_nodeNums < 2 && m_endNode) m_endNode->removeFromSuperview();
    for (size_t i = size_t(std::max(0, m_nodeNums - 2)); i < m_middleNodes.size(); ++i)
        m_middleNodes[i]->removeFromSuperview();
    if (m_nodeNums == 0) return;

    if (!m_startNode) m_startNode = loadNode("StartTreeNode");
    if (!m_startNode) return;
    m_startNode->initWithTag(list[size_t(0)], 0);
    m_nodeOf.emplace(identityKey(m_startNode->nodeTag()["busStationId"]), m_startNode);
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
    // the start, the end, then the middle: the order findTreeNodeFor has always searched in
    m_nodeOf.emplace(identityKey(m_endNode->nodeTag()["busStationId"]), m_endNode);

    const int32_t middle = m_nodeNums - 2;
    while (int32_t(m_middleNodes.size()) < middle) {
        auto node = loadNode("MiddleTreeNode");
        if (!node) return;
        m_middleNodes.push_back(node);
    }
    for (int32_t i = 0; i < middle; ++i) {
        const auto& node = m_middleNodes[size_t(i)];
        node->initWithTag(list[size_t(i + 1)], i + 1);
        m_nodeOf.emplace(identityKey(node->nodeTag()["busStationId"]), node);
        place(node, x, i + 1);
    }
    place(m_endNode, x, m_nodeNums - 1);
    setContentSize(Size{x + kEdge, contentSize().height});
    hideOffscreenNodes();
}

void TreeNodeView::fitNodesToHeight() {
    const double height = bounds().height();
    auto fit = [&](const std::shared_ptr<TreeNode>& node) {
        if (!node || node->superview().get() != this) return;
        const Rect f = node->frame();
        node->setFrame(Rect(f.x(), 0, f.width(), height));
        node->fitLabel(height);
    };
    fit(m_startNode);
    fit(m_endNode);
    for (const auto& node : m_middleNodes) fit(node);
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
    if (stationId.isNull()) return nullptr;
    auto it = m_nodeOf.find(identityKey(stationId));
    return it == m_nodeOf.end() ? nullptr : it->second;
}

Value TreeNodeView::nodeTagAtIndex(int32_t index) const {
    if (!m_nodes.isArray() || m_nodes.count() == 0 || index < 0 || index >= m_nodeNums) return {};
    return m_nodes[size_t(index)];
}

void TreeNodeView::freeMarker(const std::string& key, const std::shared_ptr<View>& view) {
    view->removeFromSuperview();
    const size_t dash = key.rfind('-');
    auto& spare = m_spareMarkers[dash == std::string::npos ? std::string() : key.substr(dash + 1)];
    if (spare.size() < kSpareMarkers) spare.push_back(view);
}

void TreeNodeView::removeAllMarkers() {
    for (auto& [key, marker] : m_markers) freeMarker(key, marker.view);
    m_markers.clear();
    m_overlays.clear();
    m_overlaysView.clear();
}

void TreeNodeView::showCount(View& marker, int count) {
    auto badge = std::dynamic_pointer_cast<Button>(marker.viewWithTag(kBadgeTag));
    if (badge.get() == &marker) badge.reset();
    if (count < 2) {
        if (badge) badge->removeFromSuperview();
        return;
    }
    if (!badge) {
        badge = std::dynamic_pointer_cast<Button>(InterfaceFile::firstTopLevelObject("RedRoteButton").view);
        if (!badge) return;
        // half over the marker's right end, where its words have ended, half beyond it
        const Size size = badge->frame().size;
        const Rect m = marker.bounds();
        badge->setFrame(Rect(m.width() - size.width / 2, (m.height() - size.height) / 2, size.width, size.height));
        badge->setTag(kBadgeTag);
        marker.addSubview(badge);
    }
    badge->setTitle(std::to_string(count), StateNormal);
}

void TreeNodeView::reloadOverlays() {
    // What the buses ask for, by station and kind, in the buses' order.
    struct Wanted {
        std::string key;
        std::shared_ptr<TreeNode> node;
        int32_t kind = 0;
        int32_t first = 0;  // the first bus of the key, whose marker the delegate makes
        int count = 0;
    };
    std::vector<Wanted> wanted;
    std::unordered_map<std::string, size_t> wantedAt;
    std::vector<size_t> busKeys;  // each placed bus's entry in `wanted`
    auto delegate = m_treeNodeDelegate.lock();
    const int32_t count = delegate ? delegate->numberOfOverlays() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Value station = delegate->overLaysTagFor(i);
        auto node = findTreeNodeFor(station);
        if (!node) continue;
        const int32_t kind = delegate->overLaysTypeFor(i);
        std::string key = station.stringValue() + "-" + std::to_string(kind);
        auto [at, added] = wantedAt.emplace(key, wanted.size());
        if (added) wanted.push_back(Wanted{std::move(key), node, kind, i, 0});
        ++wanted[at->second].count;
        busKeys.push_back(at->second);
    }
    // Markers no bus needs any more go; the others stay as they are.
    for (auto it = m_markers.begin(); it != m_markers.end();) {
        auto w = wantedAt.find(it->first);
        const bool stays = w != wantedAt.end() && it->second.node.lock() == wanted[w->second].node;
        if (stays) {
            ++it;
            continue;
        }
        freeMarker(it->first, it->second.view);
        it = m_markers.erase(it);
    }
    m_overlaysView.clear();
    for (const auto& w : wanted) {
        auto it = m_markers.find(w.key);
        if (it == m_markers.end()) {
            // Markers of a kind are alike: one a station no longer needs serves the next.
            std::shared_ptr<View> view;
            auto& spare = m_spareMarkers[std::to_string(w.kind)];
            if (!spare.empty()) {
                view = spare.back();
                spare.pop_back();
            } else {
                view = delegate->overlaysViewFor(w.first);
            }
            if (!view) continue;
            view->setTag(kMarkerTagBase + w.kind);
            const double y = w.kind == 0 ? kLowerRowY : kUpperRowY;
            view->setCenter(Point{w.node->stationX(), y + view->frame().height() * 0.5});
            w.node->addSubview(view);
            it = m_markers.emplace(w.key, Marker{w.node, view, 0}).first;
        }
        if (it->second.count != w.count) {
            showCount(*it->second.view, w.count);
            it->second.count = w.count;
        }
        m_overlaysView[w.key] = std::to_string(w.count);
    }
    m_overlays.clear();
    for (size_t at : busKeys) {
        auto it = m_markers.find(wanted[at].key);
        if (it != m_markers.end()) m_overlays.push_back(it->second.view);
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
        // a name is read as it is drawn in view: one cut at the strip's edge shows what is seen
        std::string item;
        if (const auto& label = node->nodeLabel()) {
            const Point o = label->convertPointToView(Point{0, 0}, this);
            const ReadText read = platform::readDrawnText(label->drawnText().offset(o.x, o.y), [&](const Rect& r) {
                const Rect in = r.intersection(Rect(seen.minX(), r.minY(), seen.width(), r.height()));
                return r.width() > 0 ? in.width() / r.width() : 0.0;
            });
            if (!read.any && !label->text().empty()) {
                (f.midX() < seen.midX() ? before : after) = true;
                continue;
            }
            item = read.text;
        }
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
