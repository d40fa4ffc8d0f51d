#pragma once
// A row of the student's shuttle rides, keeping the ride it shows.

#include "jx/JxRecordListController.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"

namespace qy {

class JxBcCell : public JxRecordCell {
    QY_CLASS(JxBcCell, JxRecordCell)
public:
    JxBcCell() : JxRecordCell("JxBcCell") {}
    const platform::Value& busInfo() const { return m_busInfo; }
    void setBusInfo(platform::Value ride);

private:
    platform::Value m_busInfo;
};

}  // namespace qy
