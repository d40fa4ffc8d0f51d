#pragma once
// The station strip of the real-time line page: one direction of a line as a horizontal,
// scrollable row of station nodes, with a marker for every kind of bus at a station (and a
// count badge once two or more stand there), the selected station centred, and an arrival
// tip for it written into a label of the page. It knows nothing of requests: the page hands
// it the station list and the buses and answers the marker callbacks.

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bus/TreeNode.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"

namespace qy {

class TreeNodeViewDelegate {
public:
    virtual ~TreeNodeViewDelegate() = default;
    virtual int32_t numberOfOverlays() = 0;
    // The identity of the station marker i belongs to.
    virtual platform::Value overLaysTagFor(int32_t index) = 0;
    virtual int32_t overLaysTypeFor(int32_t index) = 0;
    // A new marker view; the strip adds it to a node.
    virtual std::shared_ptr<platform::View> overlaysViewFor(int32_t index) = 0;
    virtual void checkedStation(const platform::Value& stationId) = 0;
};

class TreeNodeView : public platform::ScrollView {
    QY_VIEW_CLASS(TreeNodeView, platform::ScrollView)
public:
    static constexpr int kMarkerTagBase = 10000;
    static constexpr int kBadgeTag = 15;
    static constexpr double kEdge = 10;
    // Markers stand in two rows above the line, centred over their station: a bus standing
    // at the station (kind 0) in the row next to the line, one that has left it (kind 1) in
    // the row above. Stations are 34 points apart and a marker is 27 wide, so markers never
    // cover each other; a count badge sits at its marker's right end, clear of the neighbour.
    static constexpr double kUpperRowY = 1;
    static constexpr double kLowerRowY = 15;

    // The text screen: the stations in view, the selected one in brackets, each followed by
    // what its markers say and, for several buses of a kind, their count ("进站×2"); "…"
    // where more stations lie beyond the view.
    std::string screenLine() const override;
    bool dumpsSubviews() const override { return false; }
    // A station in view, by its name or by its label ("3医院"): `tap NAME` reaches it.
    std::optional<platform::Point> pointNamed(const std::string& name) const override;

    // Lays the stations of a list out; the very list already shown changes nothing. Only the
    // stations in view (and a margin either side) have nodes, made and dropped as the strip
    // scrolls, so a line of any length costs what a screenful does.
    void setTreeNodeArray(const platform::Value& list);
    // The nodes made as tall as the strip again, each name kept above its foot (the strip was
    // made shorter or taller).
    void fitNodesToHeight();
    // Brings the markers to the delegate's buses: a marker whose station and kind stay keeps
    // its view (its badge follows the count), those no bus needs any more go, and a new one
    // is a gone one of its kind or, when there is none, asked of the delegate. Stations out of
    // view have no node and so no marker views: theirs are made when they scroll in.
    void reloadOverlays();
    void setCsid(platform::Value stationId) { m_csid = std::move(stationId); }
    // The strip reads the list but never changes it (replies are shared).
    void setGps(platform::Value buses) { m_gps = std::move(buses); }
    void setInfo(std::weak_ptr<platform::Label> info) { m_info = std::move(info); }
    // Selects the station to select, centres it and writes the tip.
    void show();
    void moveTo(const platform::Value& stationId, bool animated);
    // The node of a station while it has one (it is in view), else none.
    std::shared_ptr<TreeNode> findTreeNodeFor(const platform::Value& stationId) const;
    // The position in the list of a station (its first), or -1.
    int32_t indexOfStation(const platform::Value& stationId) const;
    void tips();
    void removeAllTreeNode();
    platform::Value nodeTagAtIndex(int32_t index) const;
    // The tap action of every node.
    void dragInside(const std::shared_ptr<TreeNode>& node);

    // The tip for a station number and a bus list, as tips() writes it.
    static std::string tipFor(int64_t stationSn, const platform::Value& buses);

    void setTreeNodeDelegate(std::weak_ptr<TreeNodeViewDelegate> d) { m_treeNodeDelegate = std::move(d); }
    int32_t nodeNums() const { return m_nodeNums; }
    const platform::Value& nodes() const { return m_nodes; }
    int32_t curtag() const { return m_curtag; }
    // The node of the station moved to while it has one; the station itself stays known.
    std::shared_ptr<TreeNode> current() const { return nodeAt(m_currentIndex); }
    int32_t currentIndex() const { return m_currentIndex; }
    // The node made for the station at a position of the list, or none (out of view).
    std::shared_ptr<TreeNode> nodeAt(int32_t index) const;
    // The nodes made now, left to right.
    std::vector<std::shared_ptr<TreeNode>> madeNodes() const;
    // Where the node of a station stands in the content, made or not.
    platform::Rect frameOfStation(int32_t index) const;
    const std::shared_ptr<TreeNode>& startNode() const { return m_startNode; }
    const std::shared_ptr<TreeNode>& endNode() const { return m_endNode; }
    // The marker view of each placed bus whose station has a node, in the buses' order (a
    // shared marker once per bus).
    std::vector<std::shared_ptr<platform::View>> overlays() const;
    // Count key "<station>-<kind>" to the number of markers of that key, as text.
    const std::map<std::string, std::string>& overlaysView() const { return m_overlaysView; }

    // Points beyond each side of the view that still have nodes, so a short drag shows
    // nodes already made.
    static constexpr double kMargin = 102;

protected:
    void contentOffsetDidChange() override { makeNodesInView(); }
    void layoutSubviews() override;

private:
    std::shared_ptr<TreeNode> loadNode(const char* file);
    // Makes the nodes of the stations in view and the margin, and drops the others.
    void makeNodesInView();
    std::shared_ptr<TreeNode> makeNode(int32_t index);
    void dropNode(int32_t index);
    // The station whose node covers a point of the content (clamped to the list).
    int32_t indexAtX(double x) const;
    void place(const std::shared_ptr<TreeNode>& node, int32_t index);
    void removeAllMarkers();
    // The markers a station's buses want, on its node (just made or kept).
    void addMarkers(int32_t index, const std::shared_ptr<TreeNode>& node);
    // Takes a marker off its node and keeps it for the next station that needs its kind.
    void freeMarker(const std::string& key, const std::shared_ptr<platform::View>& view);
    static constexpr size_t kSpareMarkers = 64;  // of each kind
    static void showCount(platform::View& marker, int count);

    struct Marker {
        std::weak_ptr<TreeNode> node;
        std::shared_ptr<platform::View> view;
        int count = 0;
    };
    // What the buses ask for at a station of the list, by station and kind.
    struct Wanted {
        std::string key;
        int32_t index = 0;
        int32_t kind = 0;
        int32_t first = 0;  // the first bus of the key, whose marker the delegate makes
        int count = 0;
    };

    std::shared_ptr<TreeNode> m_startNode;
    std::shared_ptr<TreeNode> m_endNode;
    // Middle nodes no station in view uses, kept for the next that scrolls in.
    std::vector<std::shared_ptr<TreeNode>> m_spareNodes;
    // The nodes made, by position in the list.
    std::map<int32_t, std::shared_ptr<TreeNode>> m_made;
    // Node widths from the interface files: every station's place follows from them.
    double m_startWidth = 0, m_middleWidth = 0, m_endWidth = 0;
    int32_t m_nodeNums = 0;
    platform::Value m_nodes;
    std::weak_ptr<TreeNodeViewDelegate> m_treeNodeDelegate;
    std::map<std::string, std::string> m_overlaysView;
    std::vector<Wanted> m_wanted;
    std::unordered_map<int32_t, std::vector<size_t>> m_wantedAt;  // station position to m_wanted
    std::vector<size_t> m_busWanted;                              // each placed bus's entry in m_wanted
    std::map<std::string, Marker> m_markers;  // by the same key as m_overlaysView, on nodes made
    std::map<std::string, std::vector<std::shared_ptr<platform::View>>> m_spareMarkers;  // by kind
    // The position of each station identity of the list (its first), for finding one at once.
    std::unordered_map<std::string, int32_t> m_indexOf;
    int32_t m_curtag = -1;
    int32_t m_currentIndex = -1;   // the station moved to
    int32_t m_selectedIndex = -1;  // the station shown selected
    platform::Value m_csid;
    std::weak_ptr<platform::Label> m_info;
    platform::Value m_gps;
};

}  // namespace qy
