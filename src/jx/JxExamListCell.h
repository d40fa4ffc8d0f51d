#pragma once
// A row of the student's exams: one label per record key.

#include "jx/JxRecordListController.h"
#include "platform/view/Bindings.h"

namespace qy {

class JxExamListCell : public JxRecordCell {
    QY_CLASS(JxExamListCell, JxRecordCell)
public:
    JxExamListCell() : JxRecordCell("JxExamListCell") {}
};

}  // namespace qy
