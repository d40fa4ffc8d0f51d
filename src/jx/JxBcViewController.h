#pragma once
// "班车记录": the student's shuttle rides, a list page of the school's more tab; the table
// stays in sight even when empty.

#include <memory>
#include <string>

#include "jx/JxRecordListController.h"
#include "net/GetBusListAsk.h"
#include "platform/view/Bindings.h"

namespace qy {

class JxBcViewController : public JxRecordListController {
    QY_CLASS(JxBcViewController, JxRecordListController)
public:

    void viewDidLoad() override;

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
