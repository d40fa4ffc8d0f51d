/*
 * Fills line cells from JSON records and supplies tables with them. A cell is taken from the
 * table's reuse queue or loaded by name, then setJson overwrites its labels, so a reused cell
 * loses its former text.
 */
#include "bus/RunPathCells.h"

#include <map>
#include <string>

#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/TableView.h"

namespace qy {

using namespace platform;

namespace {
void show(const std::shared_ptr<Label>& label, const Value& text) {
    // A label missing from the layout is skipped.
    if (label) label->setText(text.stringValue());
}
}  // namespace

void RunPathCell::setJson(const Value& line) {
    m_json = line;
    show(m_start, line["startName"]);
    show(m_end, line["endName"]);
    show(m_runPath, line["runPathName"]);
}

QY_BINDINGS(RunPathCell) {
    return Table().outlet("start", &Self::m_start).outlet("end", &Self::m_end).outlet("runPath", &Self::m_runPath);
}
QY_REGISTER_VIEW(RunPathCell)

void RunPathStationCell::setJson(const Value& line) {
    m_json = line;
    // Flag "1" keeps the record's direction; anything else swaps the ends. For a line from A to B
    // with flag "0", m_start shows B and m_end shows A.
    const bool up = line["flag"].stringValue() == "1";
    show(m_start, line[up ? "startName" : "endName"]);
    show(m_end, line[up ? "endName" : "startName"]);
    show(m_runPath, line["runPathName"]);
    show(m_curStation, line["curName"]);
}

QY_BINDINGS(RunPathStationCell) {
    return Table()
        .outlet("start", &Self::m_start)
        .outlet("end", &Self::m_end)
        .outlet("runPath", &Self::m_runPath)
        .outlet("curStation", &Self::m_curStation);
}
QY_REGISTER_VIEW(RunPathStationCell)

namespace bus {
template <class Cell>
std::shared_ptr<Cell> dequeueOrLoad(const std::shared_ptr<TableView>& table, const char* name) {
    auto cell = table ? std::dynamic_pointer_cast<Cell>(table->dequeueReusableCell(name)) : nullptr;
    if (!cell) cell = std::dynamic_pointer_cast<Cell>(InterfaceFile::firstTopLevelObject(name).view);
    // A freshly loaded cell needs the name too, or the table could not hand it back under that
    // name later.
    if (cell) cell->setReuseIdentifier(name);
    return cell;
}
double rowHeightOf(const char* name) {
    static std::map<std::string, double> heights;
    auto it = heights.find(name);
    if (it != heights.end()) return it->second;
    auto cell = InterfaceFile::firstTopLevelObject(name).view;
    // The fallback of 44 is remembered like a measured height, so a layout that failed to load is
    // not tried again.
    const double height = cell ? cell->frame().height() : 44;
    heights.emplace(name, height);
    return height;
}
// The template's body is in this source file, so each cell type used elsewhere needs its own
// instantiation here, or linking fails.
template std::shared_ptr<RunPathCell> dequeueOrLoad<RunPathCell>(const std::shared_ptr<TableView>&, const char*);
template std::shared_ptr<RunPathStationCell> dequeueOrLoad<RunPathStationCell>(const std::shared_ptr<TableView>&,
                                                                               const char*);
}  // namespace bus

}  // namespace qy
