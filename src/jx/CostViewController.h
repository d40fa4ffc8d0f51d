#pragma once
// "缴费管理": the student's fee items and, under the title bar, the totals; a list page of the
// school's more tab. An outstanding fee opens the payment page.

#include <memory>
#include <string>

#include "jx/JxRecordListController.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"

namespace qy {

class CostViewController : public JxRecordListController {
    QY_CLASS(CostViewController, JxRecordListController)
public:

    void viewDidLoad() override;
    const std::shared_ptr<platform::Label>& noticeLabel() const { return m_noticeLabel; }

protected:
    void sendAsk() override;
    std::string cellName() const override { return "JxCostListCell"; }
    double rowHeight() const override { return 332; }
    void fillCell(JxRecordCell& cell, const platform::Value& record) override;
    std::string emptyText() const override { return "查不到与您相关的费用信息!"; }
    std::string failureText() const override { return "费用查询失败!"; }
    void didShowResult(const platform::Value& result) override;

private:
    std::shared_ptr<platform::Label> m_noticeLabel;
    std::shared_ptr<JxWebServiceAsk> m_ask;
};

}  // namespace qy
