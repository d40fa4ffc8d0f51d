// The station strip on its own: node layout and reuse, labels, bus markers and badges,
// centring, the arrival tip and taps, with a recording delegate.

#include <gtest/gtest.h>

#include "BusFixture.h"
#include "bus/TreeNodeView.h"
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
    std::shared_ptr<View> overlaysViewFor(int32_t) override { return std::make_shared<ImageView>(Rect(0, 0, 27, 12)); }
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

TEST_F(StationStripTest, NodesStandEdgeToEdgeAndThePoolOnlyGrows) {
    strip->setTreeNodeArray(stations(2));
    auto start = strip->startNode(), end = strip->endNode();
    ASSERT_TRUE(start && end);
    EXPECT_TRUE(start->isFirst());
    EXPECT_TRUE(end->isEnd());
    EXPECT_EQ(start->frame().x(), 10);
    EXPECT_EQ(end->frame().x(), 10 + start->frame().width());
    EXPECT_EQ(strip->contentSize().width, 10 + start->frame().width() + end->frame().width() + 10);
    EXPECT_EQ(end->tag(), 1);
    EXPECT_TRUE(strip->middleNodes().empty());

    strip->setTreeNodeArray(stations(40));
    ASSERT_EQ(strip->middleNodes().size(), 38u);
    double x = 10 + start->frame().width();
    for (size_t i = 0; i < 38; ++i) {
        EXPECT_EQ(strip->middleNodes()[i]->frame().x(), x);
        EXPECT_EQ(strip->middleNodes()[i]->tag(), int(i + 1));
        x += strip->middleNodes()[i]->frame().width();
    }
    EXPECT_EQ(end->frame().x(), x);
    EXPECT_EQ(end->tag(), 39);

    Value shorter = stations(30);
    strip->setTreeNodeArray(shorter);
    EXPECT_EQ(strip->middleNodes().size(), 38u);
    int placed = 0;
    for (const auto& node : strip->middleNodes()) placed += node->superview() ? 1 : 0;
    EXPECT_EQ(placed, 28);
    // A station only the longer list had is not found in the unused pool nodes.
    EXPECT_EQ(strip->findTreeNodeFor("s35"), nullptr);
    EXPECT_NE(strip->findTreeNodeFor("s29"), nullptr);
    EXPECT_EQ(strip->findTreeNodeFor(Value()), nullptr);
}

TEST_F(StationStripTest, TheSameListObjectKeepsSelectionAndTappedStation) {
    Value list = stations(5);
    draw(list, Value::array(), "s3");
    strip->dragInside(strip->endNode());
    EXPECT_EQ(strip->curtag(), 4);
    ASSERT_EQ(markers->tapped.size(), 1u);
    EXPECT_EQ(markers->tapped[0].stringValue(), "s5");
    // The tap changes neither selection nor scroll position.
    EXPECT_EQ(strip->current(), strip->middleNodes()[1]);

    strip->setTreeNodeArray(list);
    EXPECT_EQ(strip->curtag(), 4);
    EXPECT_EQ(strip->current(), strip->middleNodes()[1]);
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
    auto label = strip->middleNodes()[8]->nodeLabel();  // station 10
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "10东门");
    EXPECT_DOUBLE_EQ(label->frame().height(), 55.5);
    EXPECT_EQ(label->frame().x(), 16);
    EXPECT_EQ(label->frame().y(), 39);
    EXPECT_EQ(strip->endNode()->nodeLabel()->text(), "12医院（南）");
    EXPECT_DOUBLE_EQ(strip->endNode()->nodeLabel()->frame().height(), 92.5);
    EXPECT_EQ(strip->startNode()->nodeLabel()->text(), "1东门");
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
    EXPECT_DOUBLE_EQ(standing->center().x, node->frame().width() * 0.5);
    EXPECT_DOUBLE_EQ(leaving->center().x, node->frame().width() * 0.75);
    EXPECT_DOUBLE_EQ(standing->frame().y(), 4);
    EXPECT_EQ(strip->overlaysView().at("s3-0"), "3");
    EXPECT_EQ(strip->overlaysView().at("s3-1"), "1");
    // The marker of a station the list lacks is skipped; a reused marker is listed again.
    EXPECT_EQ(strip->overlays().size(), 5u);

    // The next pass starts afresh.
    draw(stations(6), Value::array({bus(2, "1")}), Value());
    EXPECT_EQ(node->viewWithTag(TreeNodeView::kMarkerTagBase), nullptr);
    EXPECT_EQ(strip->overlays().size(), 1u);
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
    auto node = strip->findTreeNodeFor("s30");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->selected());
    EXPECT_FALSE(strip->startNode()->selected());
    strip->layoutIfNeeded();
    RunLoop::main().advance(1.0);  // the scroll is animated
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, node->frame().x() - (320 - node->frame().width()) / 2);
    // Only what shows is drawn: nodes far off the visible band are hidden until scrolled to.
    EXPECT_FALSE(node->isHidden());
    EXPECT_TRUE(strip->startNode()->isHidden());
    strip->setContentOffset(Point{0, 0});
    EXPECT_FALSE(strip->startNode()->isHidden());
    EXPECT_TRUE(node->isHidden());
}

}  // namespace
}  // namespace qy::bustest
