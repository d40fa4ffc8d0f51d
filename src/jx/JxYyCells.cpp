/*
 * Creates the booking tab's views from their interface files and wires their outlets. The load
 * methods share loadFirst and then add in code what the view needs besides, such as a reuse
 * identifier or a border.
 */
#include "jx/JxYyCells.h"

#include <numbers>

#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"

namespace qy {

using namespace platform;

namespace {

// The first object of a cell's interface file, or a bare cell when the file is missing.
template <class Cell>
std::shared_ptr<Cell> loadFirst(const std::string& name) {
    auto cell = std::dynamic_pointer_cast<Cell>(InterfaceFile::firstTopLevelObject(name).view);
    // The bare fallback has no outlets bound, so its label and picture getters return null and
    // callers must check them.
    return cell ? cell : std::make_shared<Cell>();
}

}  // namespace

std::shared_ptr<JxYySelectPickerCell> JxYySelectPickerCell::load() {
    return loadFirst<JxYySelectPickerCell>("JxYySelectPickerCell");
}

std::shared_ptr<JxYyListCell> JxYyListCell::load() {
    auto cell = loadFirst<JxYyListCell>("JxYyListCell");
    // Set in code so that the bare fallback carries the identifier too and the table can file the
    // cell for reuse.
    cell->setReuseIdentifier("JxYyListCell");
    return cell;
}

std::shared_ptr<TeachersPicker> TeachersPicker::load() {
    auto picker = loadFirst<TeachersPicker>("TeachersPicker");
    picker->layer().cornerRadius = 5.0;
    picker->layer().borderColor = Color::darkGray();
    // Clips the contents to the rounded corners set above.
    picker->layer().masksToBounds = true;
    return picker;
}

void TeachersPicker::animiate(bool up) {
    if (!m_imageView) return;
    View::beginAnimations("");
    // The transform is set outright and not added to the current one, so two calls with up still
    // leave a single quarter turn.
    m_imageView->setTransform(up ? Transform::rotation(-std::numbers::pi / 2) : Transform::identity());
    View::commitAnimations();
}

QY_BINDINGS(JxYySelectPickerCell) {
    return Table().outlet("first", &Self::m_first).outlet("second", &Self::m_second).outlet("arrow", &Self::m_arrow);
}
QY_BINDINGS(JxYyListCell) { return Table().outlet("label", &Self::m_label).outlet("button", &Self::m_button); }
QY_BINDINGS(TeachersPicker) { return Table().outlet("label", &Self::m_label).outlet("imageView", &Self::m_imageView); }

QY_REGISTER_VIEW(JxYySelectPickerCell)
QY_REGISTER_VIEW(JxYyListCell)
QY_REGISTER_VIEW(TeachersPicker)

}  // namespace qy
