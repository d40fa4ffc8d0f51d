#pragma once
// One station node of the station strip: a button made from its own interface file that
// shows the station's number and name as a vertical column of characters. The start, middle
// and end nodes differ in where the label sits and in their line image.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"

namespace qy {

class TreeNode : public platform::Button, public platform::InterfaceOwner {
    QY_CLASS(TreeNode, platform::InterfaceOwner)
public:
    static constexpr double kCharacterHeight = 18.5;
    // Under the line (y 29 to 49), which is under the two rows of bus markers.
    static constexpr double kLabelY = 54;

    // Configures the node for a station at a position (from 0) of the list.
    virtual void initWithTag(const platform::Value& station, int32_t index);
    virtual void setNodeTag(const platform::Value& station);
    // The node's own selection flag (the control's state stays as it is).
    void setSelected(bool on) override;
    bool selected() const { return m_nodeSelected; }
    // Whether the node's station has this identity; never for a missing one.
    bool compareNodeTag(const platform::Value& stationId) const;

    virtual bool isFirst() const { return false; }
    virtual bool isEnd() const { return false; }
    const platform::Value& nodeTag() const { return m_nodeTag; }
    int32_t nodeIndex() const { return m_nodeIndex; }
    const std::shared_ptr<platform::Label>& nodeLabel() const { return m_nodeLabel; }
    // Where the station stands across the node: the middle of its label and its dot.
    double stationX() const;

    // The label's text for a station at a position, and the number of character rows it
    // takes: UTF-16 units, one less for a two-digit number, one less again for a name with a
    // full-width parenthesis or a full stop before a digit (those pairs share a row).
    static std::string labelText(int32_t number, const std::string& name);
    static int labelRows(const std::string& text, int32_t number, const std::string& name);

    // Keeps the label's text above `bottom` (the node's height in the strip).
    void fitLabel(double bottom);
    static constexpr double kSmallestFontSize = 7;

protected:
    // Text, colour and frame of the label for the node's station.
    void layoutLabel(const std::string& text, double x);

    platform::Value m_nodeTag;
    int32_t m_nodeIndex = 0;
    bool m_nodeSelected = false;
    std::shared_ptr<platform::Label> m_nodeLabel;
    std::shared_ptr<platform::ImageView> m_lineImage;
    std::optional<platform::Font> m_labelFont;
};

class StartTreeNode : public TreeNode {
    QY_CLASS(StartTreeNode, TreeNode)
public:
    void initWithTag(const platform::Value& station, int32_t index) override;
    void setNodeTag(const platform::Value& station) override;
    bool isFirst() const override { return true; }
    const std::shared_ptr<platform::ImageView>& lineImage() const { return m_lineImage; }
};

class MiddleTreeNode : public TreeNode {
    QY_CLASS(MiddleTreeNode, TreeNode)
public:
    void setNodeTag(const platform::Value& station) override;
};

class EndTreeNode : public TreeNode {
    QY_CLASS(EndTreeNode, TreeNode)
public:
    void setNodeTag(const platform::Value& station) override;
    bool isEnd() const override { return true; }
    const std::shared_ptr<platform::ImageView>& lineImage() const { return m_lineImage; }
};

}  // namespace qy
