#pragma once
// Rows of the bus lists: a line (name and terminals) and a line through a station (with the
// station's name on that line, the terminals in the line's direction).

#include <memory>

#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class RunPathCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(RunPathCell, platform::InterfaceOwner)
public:
    void setJson(const platform::Value& line);
    const platform::Value& json() const { return m_json; }

private:
    platform::Value m_json;
    std::shared_ptr<platform::Label> m_start, m_end, m_runPath;
};

class RunPathStationCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(RunPathStationCell, platform::InterfaceOwner)
public:
    // "flag" "1" keeps the terminals in order; any other direction shows them swapped.
    void setJson(const platform::Value& line);
    const platform::Value& json() const { return m_json; }

private:
    platform::Value m_json;
    std::shared_ptr<platform::Label> m_start, m_end, m_runPath, m_curStation;
};

namespace bus {
// A row of the interface file of that name, reused from the table when one is free.
template <class Cell>
std::shared_ptr<Cell> dequeueOrLoad(const std::shared_ptr<platform::TableView>& table, const char* name);
// The height of a row of that cell file: every row of it is as tall as the file says, so a
// table asks this instead of building a cell per row (a long list costs what is on screen).
double rowHeightOf(const char* name);
}  // namespace bus

}  // namespace qy
