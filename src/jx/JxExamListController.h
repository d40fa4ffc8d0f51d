#pragma once
// "考试查询": the student's exams, a list page of the school's more tab. Asked through the
// reply cache, so a later visit shows the stored list at once.

#include <memory>
#include <string>

#include "jx/JxRecordListController.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"

namespace qy {

class JxExamListController : public JxRecordListController {
    QY_CLASS(JxExamListController, JxRecordListController)
public:
    JxExamListController();

protected:
    void sendAsk() override;
    std::string cellName() const override { return "JxExamListCell"; }
    double rowHeight() const override { return 142; }
    void fillCell(JxRecordCell& cell, const platform::Value& record) override;
    std::string emptyText() const override { return "查不到与您相关的考试信息!"; }
    std::string failureText() const override { return "考试查询失败!"; }

private:
    std::shared_ptr<JxWebServiceAsk> m_ask;
};

}  // namespace qy
