// The station strip on its own: node layout and reuse, labels, bus markers and badges,
// centring, the arrival tip and taps, with a recording delegate.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BusFixture.h"
#include "bus/TreeNodeView.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"

namespace qy::bustest {
namespace {

using namespace platform;

class Markers : public TreeNodeViewDelegate {
public:
    Value buses = Value::array();
    std::vector<Value> tapped;
    int32_t numberOfOverlays() override { return int32_t(buses.count()); }
    Value overLaysTagFor(int32_t i) override { return buses[i]["busStationId"]; }
    int32_t overLaysTypeFor(int32_t i) override { return buses[i]["outstate"].stringValue() == "0" ? 0 : 1; }
    std::shared_ptr<View> overlaysViewFor(int32_t i) override {
        auto marker = std::make_shared<ImageView>(Rect(0, 0, 27, 12));
        marker->setAccessibilityLabel(overLaysTypeFor(i) == 0 ? "进站" : "出站");  // as the line page's say
        return marker;
    }
    void checkedStation(const Value& id) override { tapped.push_back(id); }
};

class StationStripTest : public BusPageTest {
protected:
    void SetUp() override {
        BusPageTest::SetUp();
        strip = std::make_shared<TreeNodeView>();
        strip->setFrame(Rect(0, 0, 320, 250));
        markers = std::make_shared<Markers>();
        strip->setTreeNodeDelegate(markers);
        info = std::make_shared<Label>();
        strip->setInfo(info);
    }
    // What the page does on every redraw.
    void draw(const Value& list, const Value& buses, const Value& csid) {
        markers->buses = buses;
        strip->setTreeNodeArray(list);
        strip->reloadOverlays();
        strip->setCsid(csid);
        strip->setGps(buses);
        strip->show();
    }
    std::shared_ptr<TreeNodeView> strip;
    std::shared_ptr<Markers> markers;
    std::shared_ptr<Label> info;
};

// The nodes on the strip now, left to right.
std::vector<std::shared_ptr<TreeNode>> nodesOn(const TreeNodeView& strip) {
    std::vector<std::shared_ptr<TreeNode>> out;
    for (const auto& v : strip.subviews())
        if (auto node = std::dynamic_pointer_cast<TreeNode>(v)) out.push_back(node);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
    return out;
}

TEST_F(StationStripTest, NodesStandEdgeToEdgeWhereverTheyAreMade) {
    strip->setTreeNodeArray(stations(2));
    auto start = strip->startNode(), end = strip->endNode();
    ASSERT_TRUE(start && end);
    EXPECT_TRUE(start->isFirst());
    EXPECT_TRUE(end->isEnd());
    EXPECT_EQ(start->frame().x(), 10);
    EXPECT_EQ(end->frame().x(), 10 + start->frame().width());
    EXPECT_EQ(strip->contentSize().width, 10 + start->frame().width() + end->frame().width() + 10);
    EXPECT_EQ(end->tag(), 1);
    EXPECT_EQ(nodesOn(*strip).size(), 2u) << "no middle node";

    // 40 stations, seen from the start and from the end: every node made stands where the
    // ones before it leave off, tagged and labelled with its own station
    strip->setTreeNodeArray(stations(40));
    for (double offset : {0.0, strip->contentSize().width - 320}) {
        SCOPED_TRACE(offset);
        strip->setContentOffset(Point{offset, 0});
        auto made = nodesOn(*strip);
        ASSERT_FALSE(made.empty());
        for (const auto& node : made) {
            const int i = node->tag();
            EXPECT_EQ(node->frame(), strip->frameOfStation(i)) << i;
            EXPECT_EQ(node->nodeTag()["busStationId"].stringValue(), "s" + std::to_string(i + 1));
            EXPECT_EQ(node->nodeIndex(), i);
        }
        for (size_t k = 1; k < made.size(); ++k) {
            EXPECT_EQ(made[k]->tag(), made[k - 1]->tag() + 1) << "a gap among the nodes made";
            EXPECT_EQ(made[k]->frame().x(), made[k - 1]->frame().maxX());
        }
    }
    EXPECT_EQ(end->tag(), 39);
    EXPECT_EQ(end->superview().get(), strip.get());
    EXPECT_EQ(strip->contentSize().width, end->frame().maxX() + 10);
    EXPECT_EQ(end->frame().x(), 10 + start->frame().width() + 38 * strip->frameOfStation(1).width());

    // A shorter list: a station only the longer list had is not found.
    strip->setTreeNodeArray(stations(30));
    EXPECT_EQ(strip->indexOfStation("s35"), -1);
    EXPECT_EQ(strip->findTreeNodeFor("s35"), nullptr);
    EXPECT_EQ(strip->indexOfStation("s29"), 28);
    EXPECT_EQ(strip->findTreeNodeFor(Value()), nullptr);
    for (const auto& node : nodesOn(*strip)) EXPECT_LT(node->tag(), 30);
}

// A line of 20,000 stations: the strip holds nodes only for the stations in view and a margin,
// made and dropped as it scrolls, each the right station in its place; the selection, the
// markers and their counts, the text screen and a tap by name go on as on a short line.
TEST_F(StationStripTest, ALongLineMakesNodesOnlyForTheStationsInView) {
    const int n = 20000;
    const Value list = stations(n);
    Value buses = Value::array({bus(10000, "0"), bus(10000, "0"), bus(10001, "1"), bus(19999, "0"), bus(19999, "0"),
                                bus(19999, "0"), bus(2, "1")});
    draw(list, buses, "s10000");
    RunLoop::main().advance(1.0);  // the scroll to the selected station is animated
    const double most = 20 * 34;   // what a 320-point strip and its margins could hold, and more

    // The stations in view at an offset have nodes, no others beyond the margin.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        const auto made = nodesOn(*strip);
        EXPECT_LE(double(made.size()) * 34, most) << made.size() << " nodes";
        const Rect seen = strip->bounds();
        std::set<int> tags;
        for (const auto& node : made) {
            const int i = node->tag();
            tags.insert(i);
            EXPECT_EQ(node->nodeTag()["busStationName"].stringValue(), "站" + std::to_string(i + 1));
            EXPECT_EQ(node->nodeLabel()->text(), std::to_string(i + 1) + "站" + std::to_string(i + 1));
            EXPECT_LT(node->frame().minX(), seen.maxX() + TreeNodeView::kMargin + 34) << i;
            EXPECT_GT(node->frame().maxX(), seen.minX() - TreeNodeView::kMargin - 34) << i;
        }
        EXPECT_EQ(tags.size(), made.size()) << "two nodes for one station";
        // every station at least partly in view has its node
        for (int i = 0; i < n; ++i) {
            const Rect f = strip->frameOfStation(i);
            if (f.maxX() <= seen.minX() || f.minX() >= seen.maxX()) continue;
            EXPECT_TRUE(tags.count(i)) << "station " << i + 1 << " in view has no node";
        }
        return made;
    };

    auto made = check("the selected station, centred");
    auto selected = strip->findTreeNodeFor("s10000");
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->selected());
    EXPECT_NEAR(selected->frame().midX(), strip->bounds().midX(), 1);
    EXPECT_EQ(info->text(), "车辆已到站");
    auto standing = selected->viewWithTag(TreeNodeView::kMarkerTagBase);
    ASSERT_TRUE(standing);
    EXPECT_TRUE(standing->viewWithTag(TreeNodeView::kBadgeTag)) << "two buses: a count";
    EXPECT_TRUE(strip->findTreeNodeFor("s10001")->viewWithTag(TreeNodeView::kMarkerTagBase + 1));
    EXPECT_EQ(strip->overlaysView().at("s19999-0"), "3") << "counted though out of view";
    std::string line = strip->screenLine();
    EXPECT_EQ(line.rfind("stations: … ", 0), 0u) << line;
    EXPECT_NE(line.find("[10000站10000] 进站×2"), std::string::npos) << line;
    EXPECT_NE(line.find(" …", line.size() - 5), std::string::npos) << line;

    // a person's drags, to the right and back
    strip->dragBy(Point{400, 0});
    check("dragged on");
    EXPECT_EQ(strip->findTreeNodeFor("s10000"), nullptr) << "left behind";
    strip->dragBy(Point{-400, 0});
    check("dragged back");
    ASSERT_TRUE(strip->findTreeNodeFor("s10000"));
    EXPECT_TRUE(strip->findTreeNodeFor("s10000")->selected()) << "made again, still selected";
    EXPECT_TRUE(strip->findTreeNodeFor("s10000")->viewWithTag(TreeNodeView::kMarkerTagBase));

    // the start and the very end
    strip->setContentOffset(Point{0, 0});
    made = check("the start");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front(), strip->startNode());
    EXPECT_TRUE(strip->findTreeNodeFor("s2")->viewWithTag(TreeNodeView::kMarkerTagBase + 1));
    for (const auto& node : made) EXPECT_FALSE(node->selected());
    strip->setContentOffset(Point{strip->contentSize().width - 320, 0});
    made = check("the end");
    EXPECT_EQ(made.back(), strip->endNode());
    auto last = strip->findTreeNodeFor("s19999");
    ASSERT_TRUE(last);
    auto three = last->viewWithTag(TreeNodeView::kMarkerTagBase);
    ASSERT_TRUE(three);
    auto badge = std::dynamic_pointer_cast<Button>(three->viewWithTag(TreeNodeView::kBadgeTag));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->titleForState(StateNormal).value_or(""), "3");
    line = strip->screenLine();
    EXPECT_NE(line.find("19999站19999 进站×3"), std::string::npos) << line;
    EXPECT_EQ(line.find(" …", line.size() - 5), std::string::npos) << "nothing beyond the end: " << line;
    // a station in view is reached by its name, and a tap reports it
    ASSERT_TRUE(strip->pointNamed("站19998"));
    strip->dragInside(strip->findTreeNodeFor("s19998"));
    EXPECT_EQ(strip->curtag(), 19997);
    EXPECT_EQ(markers->tapped.back().stringValue(), "s19998");
    EXPECT_FALSE(strip->pointNamed("站10000")) << "out of view";

    // markers follow the next reply on the nodes made, and a new list starts again
    draw(list, Value::array({bus(19998, "1")}), "s19998");
    RunLoop::main().advance(1.0);
    EXPECT_EQ(last->viewWithTag(TreeNodeView::kMarkerTagBase), nullptr);
    EXPECT_TRUE(strip->findTreeNodeFor("s19998")->viewWithTag(TreeNodeView::kMarkerTagBase + 1));
    EXPECT_EQ(strip->overlays().size(), 1u);
    draw(stations(n), Value::array(), "s1");
    RunLoop::main().advance(1.0);
    made = check("a new list, at its first station");
    EXPECT_TRUE(strip->startNode()->selected());
    EXPECT_EQ(strip->curtag(), -1);
}

TEST_F(StationStripTest, TheSameListObjectKeepsSelectionAndTappedStation) {
    Value list = stations(5);
    draw(list, Value::array(), "s3");
    strip->dragInside(strip->endNode());
    EXPECT_EQ(strip->curtag(), 4);
    ASSERT_EQ(markers->tapped.size(), 1u);
    EXPECT_EQ(markers->tapped[0].stringValue(), "s5");
    // The tap changes neither selection nor scroll position.
    EXPECT_EQ(strip->current(), strip->nodeAt(2));

    strip->setTreeNodeArray(list);
    EXPECT_EQ(strip->curtag(), 4);
    EXPECT_EQ(strip->current(), strip->nodeAt(2));
    strip->setTreeNodeArray(list.copy());  // an equal list, another object: a new list
    EXPECT_EQ(strip->curtag(), -1);
    EXPECT_EQ(strip->current(), nullptr);
}

TEST_F(StationStripTest, LabelsCountCharacterRowsAsTheNameNeeds) {
    struct Case {
        int number;
        std::string name;
        int rows;
    } cases[] = {
        {9, "东门", 3}, {10, "东门", 3}, {12, "医院（南）", 5}, {3, "1.5号门", 5}, {1, "", 1}, {100, "站", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreeNode::labelRows(TreeNode::labelText(c.number, c.name), c.number, c.name), c.rows);
    }
    // On a node: text and height.
    auto list = Value::array();
    for (int i = 1; i <= 12; ++i) list.append(station("s" + std::to_string(i), i == 12 ? "医院（南）" : "东门", i));
    strip->setTreeNodeArray(list);
    auto label = strip->nodeAt(9)->nodeLabel();  // station 10
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "10东门");
    EXPECT_DOUBLE_EQ(label->frame().height(), 55.5);
    EXPECT_EQ(label->frame().x(), 16);
    EXPECT_EQ(label->frame().y(), TreeNode::kLabelY);
    EXPECT_EQ(strip->endNode()->nodeLabel()->text(), "12医院（南）");
    // counted at five rows, but the closing parenthesis takes a sixth: the label grows to
    // show the whole name instead of cutting it
    auto end = strip->endNode()->nodeLabel();
    EXPECT_GE(end->frame().height(), 92.5);
    std::string shown;
    for (const auto& line : end->visibleLines()) shown += line;
    EXPECT_EQ(shown, "12医院（南）");
    EXPECT_EQ(strip->startNode()->nodeLabel()->text(), "1东门");
}

// However tall the page makes the strip (162 points was the 480 screen's), every name shows
// whole: the label holds its text's measured height and ends inside the strip.
TEST_F(StationStripTest, LongNamesShowWholeOnAShortStrip) {
    auto list = Value::array();
    for (int i = 1; i <= 44; ++i)
        list.append(station("s" + std::to_string(i), i == 44 ? "终点站（北）" : i == 43 ? "晴屿国际会展中心北广场东" : "长线站", i));
    for (double height : {162.0, 222.0, 250.0, 310.0}) {
        SCOPED_TRACE(height);
        strip = std::make_shared<TreeNodeView>();
        strip->setFrame(Rect(0, 0, 320, height));
        strip->setTreeNodeArray(list);
        // every node, as the strip is scrolled along
        std::vector<std::shared_ptr<TreeNode>> nodes;
        for (double x = 0; x < strip->contentSize().width; x += 160) {
            strip->setContentOffset(Point{x, 0});
            for (const auto& node : nodesOn(*strip)) nodes.push_back(node);
        }
        for (const auto& node : nodes) {
            auto label = node->nodeLabel();
            SCOPED_TRACE(label->text());
            const Rect f = label->frame();
            const double text =
                TextMetrics::measure(label->text(), label->font(), Size{f.width(), 0}, LineBreakMode::CharWrap).height;
            EXPECT_LE(text, f.height() + 0.5) << "the label cuts its text";
            EXPECT_LE(f.maxY(), node->frame().height()) << "the strip cuts the label";
            EXPECT_GE(label->font().size, TreeNode::kSmallestFontSize);
        }
        EXPECT_EQ(strip->endNode()->nodeLabel()->text(), "44终点站（北）");
    }
    // a long name on a tall strip keeps the file's font; a reused node gets it back
    EXPECT_EQ(strip->endNode()->nodeLabel()->font().size, 12);
    strip->setFrame(Rect(0, 0, 320, 162));
    strip->setTreeNodeArray(list.copy());
    EXPECT_LT(strip->endNode()->nodeLabel()->font().size, 12);
    strip->setTreeNodeArray(stations(44));
    EXPECT_EQ(strip->endNode()->nodeLabel()->font().size, 12);
}

TEST_F(StationStripTest, OneMarkerPerKindAtAStationWithACountBadge) {
    Value buses = Value::array({bus(3, "0"), bus(3, "0"), bus(3, "0"), bus(3, "1"), bus(5, "0"), bus(9, "0", "elsewhere")});
    draw(stations(6), buses, Value());
    auto node = strip->findTreeNodeFor("s3");
    ASSERT_NE(node, nullptr);
    auto standing = node->viewWithTag(TreeNodeView::kMarkerTagBase);
    auto leaving = node->viewWithTag(TreeNodeView::kMarkerTagBase + 1);
    ASSERT_TRUE(standing && leaving);
    auto badge = std::dynamic_pointer_cast<Button>(standing->viewWithTag(TreeNodeView::kBadgeTag));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->titleForState(StateNormal).value_or(""), "3");
    EXPECT_EQ(leaving->viewWithTag(TreeNodeView::kBadgeTag), nullptr);
    // both over the station, in their rows
    EXPECT_DOUBLE_EQ(standing->center().x, node->stationX());
    EXPECT_DOUBLE_EQ(leaving->center().x, node->stationX());
    EXPECT_DOUBLE_EQ(standing->frame().y(), TreeNodeView::kLowerRowY);
    EXPECT_DOUBLE_EQ(leaving->frame().y(), TreeNodeView::kUpperRowY);
    EXPECT_EQ(strip->overlaysView().at("s3-0"), "3");
    EXPECT_EQ(strip->overlaysView().at("s3-1"), "1");
    // The marker of a station the list lacks is skipped; a shared marker is listed per bus.
    EXPECT_EQ(strip->overlays().size(), 5u);

    // The next reply keeps nothing it does not name.
    draw(stations(6), Value::array({bus(2, "1")}), Value());
    EXPECT_EQ(node->viewWithTag(TreeNodeView::kMarkerTagBase), nullptr);
    EXPECT_EQ(node->viewWithTag(TreeNodeView::kMarkerTagBase + 1), nullptr);
    EXPECT_EQ(strip->overlays().size(), 1u);
    EXPECT_EQ(strip->overlaysView().count("s3-0"), 0u);
}

// Between two positions replies only what changed changes: a marker whose station and kind
// stay is the same view (its badge following the count), a gone one serves the next of its
// kind, only when none is spare is the delegate asked, and a new list places every marker anew.
TEST_F(StationStripTest, AReplyChangesOnlyTheMarkersThatChanged) {
    struct Counting : Markers {
        int made = 0;
        std::shared_ptr<View> overlaysViewFor(int32_t i) override {
            ++made;
            return Markers::overlaysViewFor(i);
        }
    };
    auto counting = std::make_shared<Counting>();
    strip->setTreeNodeDelegate(counting);
    markers = counting;
    const Value list = stations(8);
    draw(list, Value::array({bus(2, "0"), bus(2, "0"), bus(4, "1"), bus(6, "0")}), "s5");
    EXPECT_EQ(counting->made, 3);
    auto two = strip->findTreeNodeFor("s2")->viewWithTag(TreeNodeView::kMarkerTagBase);
    auto four = strip->findTreeNodeFor("s4")->viewWithTag(TreeNodeView::kMarkerTagBase + 1);
    ASSERT_TRUE(two && four);
    ASSERT_TRUE(two->viewWithTag(TreeNodeView::kBadgeTag));

    // s2 loses a bus (no badge), s4 stays, s6 goes, s7 comes
    auto six = strip->findTreeNodeFor("s6")->viewWithTag(TreeNodeView::kMarkerTagBase);
    draw(list, Value::array({bus(2, "0"), bus(4, "1"), bus(7, "1")}), "s5");
    EXPECT_EQ(counting->made, 4) << "only the new marker is made";
    EXPECT_EQ(strip->findTreeNodeFor("s2")->viewWithTag(TreeNodeView::kMarkerTagBase), two);
    EXPECT_EQ(two->viewWithTag(TreeNodeView::kBadgeTag), nullptr);
    EXPECT_EQ(strip->findTreeNodeFor("s4")->viewWithTag(TreeNodeView::kMarkerTagBase + 1), four);
    EXPECT_EQ(strip->findTreeNodeFor("s6")->viewWithTag(TreeNodeView::kMarkerTagBase), nullptr);
    EXPECT_TRUE(strip->findTreeNodeFor("s7")->viewWithTag(TreeNodeView::kMarkerTagBase + 1));

    // s4 gains a second bus: the badge comes back on the same marker
    draw(list, Value::array({bus(2, "0"), bus(4, "1"), bus(4, "1"), bus(7, "1")}), "s5");
    EXPECT_EQ(counting->made, 4);
    auto badge = std::dynamic_pointer_cast<Button>(four->viewWithTag(TreeNodeView::kBadgeTag));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->titleForState(StateNormal).value_or(""), "2");

    // s6's marker, gone, serves the next standing bus; its place comes with it
    draw(list, Value::array({bus(2, "0"), bus(4, "1"), bus(4, "1"), bus(7, "1"), bus(8, "0")}), "s5");
    EXPECT_EQ(counting->made, 4);
    EXPECT_EQ(strip->findTreeNodeFor("s8")->viewWithTag(TreeNodeView::kMarkerTagBase), six);
    EXPECT_DOUBLE_EQ(six->center().x, strip->findTreeNodeFor("s8")->stationX());

    // another list object: the nodes carry other stations, so every marker is placed anew
    draw(list.copy(), Value::array({bus(2, "0")}), "s5");
    EXPECT_EQ(four->superview(), nullptr);
    EXPECT_EQ(two->superview(), nullptr);
    EXPECT_TRUE(strip->findTreeNodeFor("s2")->viewWithTag(TreeNodeView::kMarkerTagBase));
    EXPECT_EQ(strip->overlays().size(), 1u);
}

// Every marker and badge can be read: none covers another, none is cut by its node or lies
// outside the strip, all stand above the line, at the first, a middle and the last station.
TEST_F(StationStripTest, MarkersAndBadgesNeverCoverEachOther) {
    Value buses = Value::array();
    for (int sn = 1; sn <= 6; ++sn)
        for (const char* out : {"0", "0", "1", "1"}) buses.append(bus(sn, out));
    draw(stations(6), buses, "s1");
    strip->layoutIfNeeded();
    struct Piece {
        Rect frame;  // in the strip's content
        const View* marker;
    };
    std::vector<Piece> pieces;
    for (int sn = 1; sn <= 6; ++sn) {
        auto node = strip->findTreeNodeFor("s" + std::to_string(sn));
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->clipsToBounds()) << "a marker reaching past its node is not cut";
        for (int kind : {0, 1}) {
            auto marker = node->viewWithTag(TreeNodeView::kMarkerTagBase + kind);
            ASSERT_TRUE(marker) << sn << "/" << kind;
            auto badge = marker->viewWithTag(TreeNodeView::kBadgeTag);
            ASSERT_TRUE(badge && badge != marker) << sn << "/" << kind;
            EXPECT_FALSE(badge->isHidden());
            pieces.push_back({marker->convertRectToView(marker->bounds(), strip.get()), marker.get()});
            pieces.push_back({badge->convertRectToView(badge->bounds(), strip.get()), marker.get()});
        }
    }
    const double lineTop = 29;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Rect f = pieces[i].frame;
        EXPECT_GE(f.minX(), 0) << i;
        EXPECT_LE(f.maxX(), strip->contentSize().width) << i;
        EXPECT_GE(f.minY(), 0) << i;
        EXPECT_LE(f.maxY(), lineTop) << i;
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            if (pieces[i].marker == pieces[j].marker) continue;  // a badge on its own marker
            EXPECT_FALSE(pieces[i].frame.intersection(pieces[j].frame).width() > 0.01 &&
                         pieces[i].frame.intersection(pieces[j].frame).height() > 0.01)
                << i << " and " << j;
        }
    }
}

TEST_F(StationStripTest, ArrivalTipSpeaksOfTheNearestBusBeforeTheStation) {
    struct Case {
        const char* what;
        Value buses;
        std::string tip;
    } cases[] = {
        {"about to arrive", Value::array({bus(7, "0"), bus(4, "1")}), "车辆即将进站，请做好上车准备。"},
        {"three stations away", Value::array({bus(5, "1"), bus(2, "0")}), "最近的车还有3站"},
        {"one station away, still standing", Value::array({bus(4, "0")}), "最近的车还有1站"},
        {"arrived", Value::array({bus(5, "0")}), "车辆已到站"},
        {"only beyond", Value::array({bus(6, "0"), bus(9, "1")}), "没有距离最近的车辆"},
        {"none", Value::array(), "没有距离最近的车辆"},
        {"not a list", Value("x"), "没有距离最近的车辆"},
        {"at 0", Value::array({bus(0, "0")}), "没有距离最近的车辆"},
        {"at the station without outstate", Value::array({Value::dictionary({{"voiceSn", "5"}})}), "没有距离最近的车辆"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TreeNodeView::tipFor(5, c.buses), c.tip);
    }
    // Through show(): the selected station's "sn" counts, and the page's list keeps its order.
    Value buses = Value::array({bus(6, "0"), bus(2, "0"), bus(4, "0")});
    draw(stations(8), buses, "s5");
    EXPECT_EQ(info->text(), "最近的车还有1站");
    EXPECT_EQ(buses[size_t(0)]["voiceSn"].stringValue(), "6");
    EXPECT_EQ(buses[size_t(1)]["voiceSn"].stringValue(), "2");
    // A station the list lacks selects nothing and counts from 0.
    draw(stations(8), buses, "nowhere");
    EXPECT_EQ(strip->current(), nullptr);
    EXPECT_EQ(info->text(), "没有距离最近的车辆");
}

TEST_F(StationStripTest, TheSelectedStationIsCentredButNeverBeforeTheStart) {
    draw(stations(44), Value::array(), "s1");
    EXPECT_EQ(strip->contentOffset().x, 0);
    EXPECT_TRUE(strip->startNode()->selected());
    draw(stations(44), Value::array(), "s30");
    EXPECT_FALSE(strip->startNode()->selected());
    strip->layoutIfNeeded();
    RunLoop::main().advance(1.0);  // the scroll is animated; the station's node is made on the way
    auto node = strip->findTreeNodeFor("s30");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->selected());
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, node->frame().x() - (320 - node->frame().width()) / 2);
    // Only what is in view has nodes: the start has none until scrolled to.
    EXPECT_EQ(strip->startNode()->superview(), nullptr);
    strip->setContentOffset(Point{0, 0});
    EXPECT_EQ(strip->startNode()->superview().get(), strip.get());
    EXPECT_EQ(strip->findTreeNodeFor("s30"), nullptr);
    EXPECT_EQ(strip->currentIndex(), 29) << "the station stays selected out of view";
}

}  // namespace
}  // namespace qy::bustest
