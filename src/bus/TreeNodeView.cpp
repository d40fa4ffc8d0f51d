/*
 * Shows a line's stations as nodes standing edge to edge in a scroll view, with real nodes only
 * for the stations in view and a margin beside it. setTreeNodeArray measures one node of each kind
 * and indexes the station identities; from then on a station's place is plain arithmetic on the
 * widths. Scrolling and layout both lead to makeNodesInView, which drops and makes nodes.
 * reloadOverlays groups the delegate's buses into m_wanted, and addMarkers turns those entries
 * into views, both then and whenever a node is made later. The station list has to be set before
 * reloadOverlays or show, because both look stations up in its index.
 */
#include "bus/TreeNodeView.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/Log.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"

namespace qy {

using namespace platform;

// The strip holds its nodes, so the tap handler captures it weakly; a strong capture would form a
// cycle and neither would be freed. shared_from_this also means the strip must already be owned by
// a shared_ptr. The result is null when the file's top object is not a TreeNode.
std::shared_ptr<TreeNode> TreeNodeView::loadNode(const char* file) {
    auto node = std::dynamic_pointer_cast<TreeNode>(InterfaceFile::firstTopLevelObject(file).view);
    if (!node) return nullptr;
    std::weak_ptr<TreeNodeView> weak = std::static_pointer_cast<TreeNodeView>(shared_from_this());
    node->addTarget(shared_from_this(), [weak](const std::shared_ptr<Control>& sender) {
        if (auto self = weak.lock()) self->dragInside(std::dynamic_pointer_cast<TreeNode>(sender));
    }, TouchUpInside, "dragInside:");
    return node;
}

namespace {
// A station identity as a key: equal values give equal keys (a text and its number differ:
// no JSON text starts with "s").
std::string identityKey(const Value& id) { return id.isText() ? "s" + id.text() : id.toJson(); }
}  // namespace

// With a start width of 40, a middle width of 34 and five stations, station 3 begins at 10 + 40 +
// 2 * 34 = 118. Positions outside the list get the start or end frame, and a lone station is the
// start.
Rect TreeNodeView::frameOfStation(int32_t index) const {
    const double height = bounds().height();
    if (index <= 0) return Rect(kEdge, 0, m_startWidth, height);
    // nodes stand edge to edge: the start, the middle ones, the end
    if (index >= m_nodeNums - 1)
        return Rect(kEdge + m_startWidth + double(m_nodeNums - 2) * m_middleWidth, 0, m_endWidth, height);
    return Rect(kEdge + m_startWidth + double(index - 1) * m_middleWidth, 0, m_middleWidth, height);
}

// The inverse of frameOfStation, and -1 only for an empty list. With a start of 40 and middles of
// 34, x = 120 gives floor((120 - 50) / 34) = 2, so station 3.
int32_t TreeNodeView::indexAtX(double x) const {
    if (m_nodeNums <= 0) return -1;
    if (m_nodeNums == 1 || x < kEdge + m_startWidth) return 0;
    // Without a middle width there is nothing to divide by: no list so far had three stations, so
    // past the start comes the end.
    if (m_middleWidth <= 0) return m_nodeNums - 1;
    const double k = std::floor((x - kEdge - m_startWidth) / m_middleWidth);
    // Clamped while still a double, so an x far outside the content cannot overflow the integer.
    return int32_t(std::clamp(1.0 + k, 1.0, double(m_nodeNums - 1)));
}

void TreeNodeView::place(const std::shared_ptr<TreeNode>& node, int32_t index) {
    node->setFrame(frameOfStation(index));
    node->fitLabel(bounds().height());
    // The tag carries the list position; dragInside reads it back when the node is tapped.
    node->setTag(int(index));
    if (node->superview().get() != this) addSubview(node);
}

void TreeNodeView::setTreeNodeArray(const Value& list) {
    // The same list object again: a refresh of the direction shown keeps everything.
    if (m_nodes.sameObject(list) && list.isArray()) return;
    // Positions refer to the old list, so they are cleared before any new node is made; makeNode
    // would otherwise select whatever station now has the old number.
    m_currentIndex = m_selectedIndex = -1;
    m_curtag = -1;
    m_nodes = list;
    m_nodeNums = int32_t(list.count());
    // Markers go first, while their nodes still exist. This also empties m_wantedAt, so dropNode
    // finds no markers left to free.
    removeAllMarkers();
    removeAllTreeNode();
    m_indexOf.clear();
    if (m_nodeNums == 0) return;

    // One node of each kind tells the widths, and so where every station stands.
    if (!m_startNode) m_startNode = loadNode("StartTreeNode");
    if (!m_startNode) return;
    m_startWidth = m_startNode->frame().width();
    if (m_nodeNums >= 2) {
        if (!m_endNode) m_endNode = loadNode("EndTreeNode");
        if (!m_endNode) return;
        m_endWidth = m_endNode->frame().width();
    }
    if (m_nodeNums >= 3 && m_middleWidth <= 0) {
        auto middle = loadNode("MiddleTreeNode");
        if (!middle) return;
        m_middleWidth = middle->frame().width();
        // The node loaded for measuring is not wasted: it becomes the first spare that makeNode
        // hands out.
        m_spareNodes.push_back(middle);
    }
    // the start, the end, then the middle: the order a station has always been searched in
    m_indexOf.reserve(size_t(m_nodeNums));
    // emplace keeps the first entry for a key, so the order of these lines decides between
    // duplicates. For A, B, C, A the identity A means position 0; for A, B, C, B the identity B
    // means position 3, as the end is entered before the middle.
    m_indexOf.emplace(identityKey(list[size_t(0)]["busStationId"]), 0);
    if (m_nodeNums >= 2) m_indexOf.emplace(identityKey(list[size_t(m_nodeNums - 1)]["busStationId"]), m_nodeNums - 1);
    for (int32_t i = 1; i + 1 < m_nodeNums; ++i) m_indexOf.emplace(identityKey(list[size_t(i)]["busStationId"]), i);

    setContentSize(Size{frameOfStation(m_nodeNums - 1).maxX() + kEdge, contentSize().height});
    makeNodesInView();
}

void TreeNodeView::makeNodesInView() {
    // The index is filled only once the widths are known, so while it is empty no frame can be
    // worked out.
    if (m_nodeNums <= 0 || m_indexOf.empty()) return;
    const Rect seen = bounds();
    const int32_t first = indexAtX(seen.minX() - kMargin), last = indexAtX(seen.maxX() + kMargin);
    // Collected first because dropNode erases from m_made, which would invalidate the iterator of
    // this loop.
    std::vector<int32_t> gone;
    for (const auto& [index, node] : m_made)
        if (index < first || index > last) gone.push_back(index);
    // Dropping comes before making so that the middle nodes just released can serve the stations
    // scrolling in.
    for (int32_t index : gone) dropNode(index);
    for (int32_t i = first; i <= last; ++i)
        if (!m_made.count(i)) makeNode(i);
}

// Start and end have one node each, while middle stations share a pool and load a new node only
// when it is empty. If loading fails nothing is recorded in m_made, so the next scroll or layout
// tries again.
std::shared_ptr<TreeNode> TreeNodeView::makeNode(int32_t index) {
    std::shared_ptr<TreeNode> node;
    if (index == 0) {
        node = m_startNode;
    } else if (index == m_nodeNums - 1) {
        node = m_endNode;
    } else if (!m_spareNodes.empty()) {
        node = m_spareNodes.back();
        m_spareNodes.pop_back();
    } else {
        node = loadNode("MiddleTreeNode");
    }
    if (!node) return nullptr;
    node->initWithTag(m_nodes[size_t(index)], index);
    // Selection belongs to the position, not to the node, so a selected station gets its flag back
    // when it scrolls in again.
    if (index == m_selectedIndex) node->setSelected(true);
    place(node, index);
    m_made[index] = node;
    addMarkers(index, node);
    return node;
}

// Takes the station's node and marker views away but leaves its m_wanted entries, from which
// makeNode restores the markers when the station returns.
void TreeNodeView::dropNode(int32_t index) {
    auto it = m_made.find(index);
    if (it == m_made.end()) return;
    auto node = it->second;
    m_made.erase(it);
    if (auto wanted = m_wantedAt.find(index); wanted != m_wantedAt.end()) {
        for (size_t at : wanted->second) {
            auto marker = m_markers.find(m_wanted[at].key);
            if (marker == m_markers.end()) continue;
            // The arguments refer into the map entry, so the view is freed before the entry is
            // erased.
            freeMarker(marker->first, marker->second.view);
            m_markers.erase(marker);
        }
    }
    node->removeFromSuperview();
    // Start and end nodes stay in their own members; in the pool they would be handed out for
    // middle stations.
    if (node != m_startNode && node != m_endNode) m_spareNodes.push_back(node);
}

void TreeNodeView::layoutSubviews() {
    ScrollView::layoutSubviews();
    makeNodesInView();  // a wider strip shows more stations
}

// Only the nodes made now need this, since later ones take the current height from frameOfStation.
void TreeNodeView::fitNodesToHeight() {
    const double height = bounds().height();
    for (const auto& [index, node] : m_made) {
        const Rect f = node->frame();
        node->setFrame(Rect(f.x(), 0, f.width(), height));
        node->fitLabel(height);
    }
}

void TreeNodeView::removeAllTreeNode() {
    // dropNode changes m_made, so the positions are copied out before the first one goes.
    std::vector<int32_t> all;
    for (const auto& [index, node] : m_made) all.push_back(index);
    for (int32_t index : all) dropNode(index);
}

int32_t TreeNodeView::indexOfStation(const Value& stationId) const {
    if (stationId.isNull()) return -1;
    auto it = m_indexOf.find(identityKey(stationId));
    return it == m_indexOf.end() ? -1 : it->second;
}

std::shared_ptr<TreeNode> TreeNodeView::nodeAt(int32_t index) const {
    auto it = m_made.find(index);
    return it == m_made.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TreeNode>> TreeNodeView::madeNodes() const {
    std::vector<std::shared_ptr<TreeNode>> out;
    out.reserve(m_made.size());
    for (const auto& [index, node] : m_made) out.push_back(node);
    return out;
}

std::shared_ptr<TreeNode> TreeNodeView::findTreeNodeFor(const Value& stationId) const {
    return nodeAt(indexOfStation(stationId));
}

Value TreeNodeView::nodeTagAtIndex(int32_t index) const {
    if (!m_nodes.isArray() || m_nodes.count() == 0 || index < 0 || index >= m_nodeNums) return {};
    return m_nodes[size_t(index)];
}

void TreeNodeView::freeMarker(const std::string& key, const std::shared_ptr<View>& view) {
    view->removeFromSuperview();
    // The kind is what follows the last dash, so a station identity may contain dashes itself:
    // "A-12-1" is kind "1". addMarkers looks the spares up under the same text.
    const size_t dash = key.rfind('-');
    auto& spare = m_spareMarkers[dash == std::string::npos ? std::string() : key.substr(dash + 1)];
    // Once a kind has 64 spares, further views are let go instead of kept.
    if (spare.size() < kSpareMarkers) spare.push_back(view);
}

void TreeNodeView::removeAllMarkers() {
    for (auto& [key, marker] : m_markers) freeMarker(key, marker.view);
    m_markers.clear();
    m_wanted.clear();
    m_wantedAt.clear();
    m_busWanted.clear();
    m_overlaysView.clear();
}

void TreeNodeView::showCount(View& marker, int count) {
    auto badge = std::dynamic_pointer_cast<Button>(marker.viewWithTag(kBadgeTag));
    // The tag search may answer with the marker itself, which must not be taken for its own badge
    // and removed or retitled.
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
        // A badge 14 wide on a marker 27 wide starts at 20 and ends at 34, 7 points past the
        // marker.
        badge->setFrame(Rect(m.width() - size.width / 2, (m.height() - size.height) / 2, size.width, size.height));
        badge->setTag(kBadgeTag);
        marker.addSubview(badge);
    }
    badge->setTitle(std::to_string(count), StateNormal);
}

// Works in three passes: group the buses, release markers that no longer fit, then fill the nodes
// made. Releasing before filling lets a freed view serve another station in the same reload.
// Without a delegate the count is 0 and all markers go.
void TreeNodeView::reloadOverlays() {
    // What the buses ask for, by station and kind, in the buses' order.
    m_wanted.clear();
    m_wantedAt.clear();
    m_busWanted.clear();
    std::unordered_map<std::string, size_t> wantedAt;
    auto delegate = m_treeNodeDelegate.lock();
    const int32_t count = delegate ? delegate->numberOfOverlays() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Value station = delegate->overLaysTagFor(i);
        const int32_t index = indexOfStation(station);
        // A bus at a station outside this list gets no marker and no place in m_busWanted.
        if (index < 0) continue;
        const int32_t kind = delegate->overLaysTypeFor(i);
        std::string key = station.stringValue() + "-" + std::to_string(kind);
        // The value stored is the size of m_wanted before the push, which is the new entry's
        // position; for a known key, at points to the older entry. Buses S1 kind 0, S1 kind 0 and
        // S1 kind 1 give "S1-0" with count 2, "S1-1" with count 1, and m_busWanted 0, 0, 1.
        auto [at, added] = wantedAt.emplace(key, m_wanted.size());
        if (added) {
            m_wantedAt[index].push_back(m_wanted.size());
            m_wanted.push_back(Wanted{std::move(key), index, kind, i, 0});
        }
        ++m_wanted[at->second].count;
        m_busWanted.push_back(at->second);
    }
    // Markers no bus needs any more go; the others stay as they are.
    for (auto it = m_markers.begin(); it != m_markers.end();) {
        auto w = wantedAt.find(it->first);
        // A matching key is not enough: the marker must also sit on the node now made for that
        // station, or its count would be updated on the wrong node.
        const bool stays = w != wantedAt.end() && it->second.node.lock() == nodeAt(m_wanted[w->second].index);
        if (stays) {
            ++it;
            continue;
        }
        freeMarker(it->first, it->second.view);
        it = m_markers.erase(it);
    }
    m_overlaysView.clear();
    // These counts cover stations without a node too, whereas m_markers holds only markers on
    // nodes.
    for (const auto& w : m_wanted) m_overlaysView[w.key] = std::to_string(w.count);
    for (const auto& [index, node] : m_made) addMarkers(index, node);
}

void TreeNodeView::addMarkers(int32_t index, const std::shared_ptr<TreeNode>& node) {
    auto wanted = m_wantedAt.find(index);
    if (wanted == m_wantedAt.end()) return;
    auto delegate = m_treeNodeDelegate.lock();
    for (size_t at : wanted->second) {
        const Wanted& w = m_wanted[at];
        auto it = m_markers.find(w.key);
        if (it == m_markers.end()) {
            // Markers of a kind are alike: one a station no longer needs serves the next.
            std::shared_ptr<View> view;
            auto& spare = m_spareMarkers[std::to_string(w.kind)];
            if (!spare.empty()) {
                view = spare.back();
                spare.pop_back();
            } else if (delegate && w.first < delegate->numberOfOverlays() && delegate->overLaysTypeFor(w.first) == w.kind) {
                // (the delegate's buses may have changed since: then the next reload makes it)
                view = delegate->overlaysViewFor(w.first);
            }
            if (!view) continue;
            // screenLine recognises markers by this tag range: kind 0 becomes 10000, kind 1
            // becomes 10001.
            view->setTag(kMarkerTagBase + w.kind);
            const double y = w.kind == 0 ? kLowerRowY : kUpperRowY;
            // The row constants are top edges, so half the height is added: a marker 14 high of
            // kind 0 is centred at 15 + 7 = 22.
            view->setCenter(Point{node->stationX(), y + view->frame().height() * 0.5});
            node->addSubview(view);
            // Starting from count 0 forces the showCount call below, since a wanted count is at
            // least 1. A reused view may still carry a badge from its former station, and that
            // call removes or rewrites it.
            it = m_markers.emplace(w.key, Marker{node, view, 0}).first;
        }
        if (it->second.count != w.count) {
            showCount(*it->second.view, w.count);
            it->second.count = w.count;
        }
    }
}

std::vector<std::shared_ptr<View>> TreeNodeView::overlays() const {
    std::vector<std::shared_ptr<View>> out;
    for (size_t at : m_busWanted) {
        auto it = m_markers.find(m_wanted[at].key);
        if (it != m_markers.end()) out.push_back(it->second.view);
    }
    return out;
}

// The old selection is cleared before moveTo, because scrolling may make nodes and makeNode
// selects by m_selectedIndex. If the station has no node yet, makeNode selects it when it scrolls
// in. tips comes last as it reads the m_currentIndex that moveTo sets.
void TreeNodeView::show() {
    if (auto node = nodeAt(m_selectedIndex)) node->setSelected(false);
    m_selectedIndex = -1;
    moveTo(m_csid, true);
    m_selectedIndex = indexOfStation(m_csid);
    if (auto node = nodeAt(m_selectedIndex)) node->setSelected(true);
    tips();
}

void TreeNodeView::moveTo(const Value& stationId, bool animated) {
    m_currentIndex = indexOfStation(stationId);
    // An unknown station leaves the scroll position alone, but m_currentIndex is already -1.
    if (m_currentIndex < 0) return;
    const Rect f = frameOfStation(m_currentIndex);
    // In a strip 320 wide, a node 34 wide at x 458 gives 458 - 143 = 315. Near the start the
    // result would be negative and is held at 0.
    const double x = std::max(0.0, f.x() - (bounds().width() - f.width()) / 2);
    setContentOffset(Point{x, 0}, animated);
}

// Walks the buses from the highest voiceSn down; the first one not yet past station s decides the
// tip. For s = 5, a bus at 3 is two stations away, one at 4 with outstate "1" is about to arrive,
// one at 5 with "0" has arrived, and one at 5 with "1" has left and is skipped.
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
        // The order is descending, so the remaining buses are below 1 as well.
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
    // Without a current station s is 0, for which tipFor gives the text for no bus.
    const int64_t s = m_currentIndex >= 0 ? m_nodes[size_t(m_currentIndex)]["sn"].intValue() : 0;
    const std::string tip = tipFor(s, m_gps);
    if (auto info = m_info.lock()) info->setText(tip);
}

void TreeNodeView::dragInside(const std::shared_ptr<TreeNode>& node) {
    if (!node) return;
    Log::debug("bus", "station node tapped: " + std::to_string(node->tag()));
    // Stored before the delegate is called, so curtag() already names this node inside
    // checkedStation.
    m_curtag = node->tag();
    if (auto delegate = m_treeNodeDelegate.lock()) delegate->checkedStation(node->nodeTag()["busStationId"]);
}

std::string TreeNodeView::screenLine() const {
    const Rect seen = bounds();
    std::string line;
    bool before = false, after = false;
    // stations beyond the nodes made lie beyond the view too
    if (!m_made.empty()) {
        before = m_made.begin()->first > 0;
        after = m_made.rbegin()->first < m_nodeNums - 1;
    }
    for (const auto& node : madeNodes()) {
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
            // Tells how much of a drawn piece's width is in view: one from 315 to 333 in a view
            // ending at 320 counts as 5 / 18, about 0.28. Taking the piece's own height leaves
            // vertical position out of it.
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
    // Nodes come in list order, so of two stations in view with the same name the left one is
    // found.
    for (const auto& node : madeNodes()) {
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
