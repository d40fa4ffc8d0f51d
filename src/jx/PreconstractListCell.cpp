/*
 * Shows one booking in a list row that folds to its title strip and opens to full height. load()
 * builds the row and leaves it folded, showBooking() fills the labels, and setCanExpand() and
 * expandExt() set the height and turn the arrow. Both heights go through openHeight(), which looks
 * at the shuttle label, so that label has to be filled before the row is opened. Any outlet may be
 * null, and each use tests for that.
 */
#include "jx/PreconstractListCell.h"

#include <numbers>

#include "jx/JxText.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/TapGestureRecognizer.h"

namespace qy {

using namespace platform;

// When the interface file yields no cell of this class, a bare one is made; its outlets are all
// null, and the other methods then skip them.
std::shared_ptr<PreconstractListCell> PreconstractListCell::load() {
    auto cell = std::dynamic_pointer_cast<PreconstractListCell>(InterfaceFile::firstTopLevelObject("PreconstractListCell").view);
    if (!cell) cell = std::make_shared<PreconstractListCell>();
    cell->setReuseIdentifier("PreconstractListCell");
    // Without clipping, the labels below the strip would still be drawn while the cell is folded.
    cell->layer().masksToBounds = true;
    auto probe = std::make_shared<TapGestureRecognizer>();
    // The delegate is held weakly because the cell owns the recognizer; a strong pointer back
    // would keep both alive for good.
    probe->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(cell));
    cell->addGestureRecognizer(probe);
    // This call already ends folded, through expandExt(true, true), but it does not touch the
    // arrow's visibility, so the arrow is hidden separately below.
    cell->setCanExpand(false);
    cell->m_isExpand = true;
    if (cell->m_arrow) cell->m_arrow->setHidden(true);
    return cell;
}

void PreconstractListCell::showBooking(const Value& record) {
    const std::pair<const std::shared_ptr<Label>&, const char*> fields[] = {
        {m_jxJl, "teaName"}, {m_jxDate, "preDate"}, {m_jxTime, "preTime"}, {m_jxType, "preType"}};
    for (const auto& [label, key] : fields)
        if (label) label->setText(platform::textOf(record[key]));
}

// Reads the label at the moment of the call: an empty or absent shuttle line gives 104, any text
// gives 178. The hasBc flag plays no part.
double PreconstractListCell::openHeight() const {
    return m_bcLuxian && !m_bcLuxian->text().empty() ? kOpenHeightWithBus : kOpenHeight;
}

void PreconstractListCell::setHeight(double h) {
    const Rect f = frame();
    setFrame(Rect(f.x(), f.y(), f.width(), h));
}

// Both cases end folded. With false the height first goes to the open one, so the fold that
// follows runs from there down to 26.
void PreconstractListCell::setCanExpand(bool on) {
    m_canExpand = on;
    if (on) {
        if (m_arrow) m_arrow->setHidden(false);
        setHeight(kFoldedHeight);
    } else {
        setHeight(openHeight());
        if (m_arrow) {
            m_arrow->setImage(Image::named("down_arraw.png"));
            const Rect b = m_arrow->bounds();
            m_arrow->setBounds(Rect(b.x(), b.y(), 21, 14));
        }
    }
    expandExt(true, true);
}

// m_isExpand is true while the cell is folded, the reverse of what its name suggests.
void PreconstractListCell::expandExt(bool fold, bool animated) {
    m_isExpand = fold;
    const double height = fold ? kFoldedHeight : openHeight();
    const Transform turn = fold ? Transform::identity() : Transform::rotation(std::numbers::pi / 2);
    auto arrow = m_arrow;
    if (animated) {
        View::beginAnimations("");
        View::setAnimationCurve(fold ? AnimationCurve::EaseInOut : AnimationCurve::Linear);
        setHeight(height);
        if (arrow) arrow->setTransform(turn);
        View::commitAnimations();
        return;
    }
    // Without animation only the height jumps; the arrow's quarter turn still runs inside an
    // animation block.
    setHeight(height);
    View::beginAnimations("");
    if (arrow) arrow->setTransform(turn);
    View::commitAnimations();
}

void PreconstractListCell::click(const std::shared_ptr<View>&) {
    // Does nothing once the delegate is gone. The index is whatever setIndexTag last stored, so a
    // reused cell needs it set again.
    if (auto d = m_preDelegate.lock()) d->precontractCellClicked(*this, m_indexTag);
}

// The system version alone picks the layout: 6.1 gives a title 300 wide and the arrow at x 275,
// 7.0 gives 320 and 296.
void PreconstractListCell::setCellTitleLength(bool) {
    const bool v7 = DeviceProfile::current().systemVersionNumber() >= 7.0;
    if (m_title) {
        const Rect f = m_title->frame();
        m_title->setFrame(Rect(f.x(), f.y(), v7 ? 320 : 300, f.height()));
    }
    if (m_arrow) {
        const Rect f = m_arrow->frame();
        m_arrow->setFrame(Rect(v7 ? 296 : 275, f.y(), f.width(), f.height()));
    }
}

// Answers false on every path, so the recognizer never begins and serves only to learn where a
// touch landed.
bool PreconstractListCell::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) {
    if (!m_canExpand || !g) return false;
    const Point p = g->locationInView(this);
    if (Rect(0, 0, bounds().width(), 25).contains(p)) expand(!m_isExpand);
    return false;
}

QY_BINDINGS(PreconstractListCell) {
    return Table()
        .outlet("jxJl", &Self::m_jxJl)
        .outlet("jxDate", &Self::m_jxDate)
        .outlet("jxTime", &Self::m_jxTime)
        .outlet("jxType", &Self::m_jxType)
        .outlet("jxPre", &Self::m_jxPre)
        .outlet("bcLuxian", &Self::m_bcLuxian)
        .outlet("bcZhandian", &Self::m_bcZhandian)
        .outlet("bcFcsj", &Self::m_bcFcsj)
        .outlet("title", &Self::m_title)
        .outlet("arrow", &Self::m_arrow)
        .action("click:", &Self::click);
}

QY_REGISTER_VIEW(PreconstractListCell)

}  // namespace qy
