#pragma once
// One lesson booking: coach, date, time and kind, the shuttle when it has one, and a cancel
// button while the booking may still be cancelled. The cell folds to its title strip (26
// points) or opens (104 points, 178 with a shuttle).

#include <memory>

#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class PreconstractListCell;

struct PreconstractListCellDelegate {
    virtual ~PreconstractListCellDelegate() = default;
    // A fold changed and the list should lay out again (no cell sends it).
    virtual void precontractCellForIndexForExpand(PreconstractListCell&, int /*index*/, bool /*expand*/) {}
    // The cancel button of the cell with this index was pressed.
    virtual void precontractCellClicked(PreconstractListCell& cell, int index) = 0;
};

class PreconstractListCell : public platform::TableViewCell,
                             public platform::InterfaceOwner,
                             public platform::GestureRecognizerShouldBegin {
    QY_CLASS(PreconstractListCell, platform::InterfaceOwner)
public:
    static constexpr double kFoldedHeight = 26;
    static constexpr double kOpenHeight = 104;
    static constexpr double kOpenHeightWithBus = 178;

    // From the interface file "PreconstractListCell": clipped, folded, arrow hidden, with
    // the tap probe on its title strip.
    static std::shared_ptr<PreconstractListCell> load();

    void setCanExpand(bool on);
    bool canExpand() const { return m_canExpand; }
    // Folds (true) or opens the cell.
    void expandExt(bool fold, bool animated);
    void expand(bool) {}
    bool isExpand() const { return m_isExpand; }
    void click(const std::shared_ptr<platform::View>& sender);
    void setCellTitleLength(bool);
    // Coach, date, time and kind of a booking record ("teaName", "preDate", "preTime", "preType").
    void showBooking(const platform::Value& record);
    // The height the cell has open.
    double openHeight() const;

    bool gestureRecognizerShouldBegin(const std::shared_ptr<platform::GestureRecognizer>& g) override;

    const std::shared_ptr<platform::Label>& jxJl() const { return m_jxJl; }
    const std::shared_ptr<platform::Label>& jxDate() const { return m_jxDate; }
    const std::shared_ptr<platform::Label>& jxTime() const { return m_jxTime; }
    const std::shared_ptr<platform::Label>& jxType() const { return m_jxType; }
    const std::shared_ptr<platform::Button>& jxPre() const { return m_jxPre; }
    const std::shared_ptr<platform::Label>& bcLuxian() const { return m_bcLuxian; }
    const std::shared_ptr<platform::Label>& bcZhandian() const { return m_bcZhandian; }
    const std::shared_ptr<platform::Label>& bcFcsj() const { return m_bcFcsj; }
    const std::shared_ptr<platform::ImageView>& title() const { return m_title; }
    const std::shared_ptr<platform::ImageView>& arrow() const { return m_arrow; }

    bool hasBc() const { return m_hasBc; }
    void setHasBc(bool on) { m_hasBc = on; }
    int indexTag() const { return m_indexTag; }
    void setIndexTag(int i) { m_indexTag = i; }
    void setPreDelegate(std::weak_ptr<PreconstractListCellDelegate> d) { m_preDelegate = std::move(d); }
    std::shared_ptr<PreconstractListCellDelegate> preDelegate() const { return m_preDelegate.lock(); }

private:
    void setHeight(double h);

    std::shared_ptr<platform::Label> m_jxJl, m_jxDate, m_jxTime, m_jxType;
    std::shared_ptr<platform::Button> m_jxPre;
    std::shared_ptr<platform::Label> m_bcLuxian, m_bcZhandian, m_bcFcsj;
    std::shared_ptr<platform::ImageView> m_title, m_arrow;
    bool m_canExpand = false;
    bool m_isExpand = true;
    bool m_hasBc = false;
    int m_indexTag = 0;
    std::weak_ptr<PreconstractListCellDelegate> m_preDelegate;
};

}  // namespace qy
