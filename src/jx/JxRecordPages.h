#pragma once
// The student's exams, fees and shuttle rides at the school, each a list page of the
// module's more tab, and their cells. An outstanding fee opens the payment page.

#include <memory>
#include <string>

#include "jx/JxRecordListController.h"
#include "net/GetBusListAsk.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"

namespace qy {

class JxExamListCell : public JxRecordCell {
    QY_CLASS(JxExamListCell, JxRecordCell)
public:
    JxExamListCell() : JxRecordCell("JxExamListCell") {}
};

// "考试查询": asked through the reply cache, so a later visit shows the stored list at once.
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

// One fee item; its pay button (tag 1000) shows only while the item has an amount owing.
class JxCostListCell : public JxRecordCell {
    QY_CLASS(JxCostListCell, JxRecordCell)
public:
    JxCostListCell() : JxRecordCell("JxCostListCell") {}
    static constexpr int kPayButtonTag = 1000;

    std::shared_ptr<platform::ViewController> controller() const { return m_controller.lock(); }
    void setController(std::weak_ptr<platform::ViewController> page) { m_controller = std::move(page); }
    const platform::Value& data() const { return m_data; }
    void setData(platform::Value record);
    // Opens the payment page of this item on the page's navigation stack.
    void goPay(const std::shared_ptr<platform::View>& sender);

    // The payment page's address for a fee item: every value percent-encoded.
    static std::string payAddress(const platform::Value& record);

private:
    std::weak_ptr<platform::ViewController> m_controller;
    platform::Value m_data;
};

// "缴费管理": the fee items and, under the title bar, the totals.
class CostViewController : public JxRecordListController {
    QY_CLASS(CostViewController, JxRecordListController)
public:

    void viewDidLoad() override;
    double viewOffset() override { return 0; }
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

class JxBcCell : public JxRecordCell {
    QY_CLASS(JxBcCell, JxRecordCell)
public:
    JxBcCell() : JxRecordCell("JxBcCell") {}
    const platform::Value& busInfo() const { return m_busInfo; }
    void setBusInfo(platform::Value ride);

private:
    platform::Value m_busInfo;
};

// "班车记录": the shuttle rides; the table stays in sight even when empty.
class JxBcViewController : public JxRecordListController {
    QY_CLASS(JxBcViewController, JxRecordListController)
public:

    void viewDidLoad() override;
    double viewOffset() override { return 0; }

protected:
    void sendAsk() override;
    std::string cellName() const override { return "JxBcCell"; }
    double rowHeight() const override { return 204; }
    void fillCell(JxRecordCell& cell, const platform::Value& record) override;
    bool hidesEmptyTable() const override { return false; }

private:
    std::shared_ptr<GetBusListAsk> m_ask;
};

}  // namespace qy
