#pragma once
// A row of the student's fees. Its pay button (tag 1000) shows only while the item has an
// amount owing, and opens the payment page of the item.

#include <memory>
#include <string>

#include "jx/JxRecordListController.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/ViewController.h"

namespace qy {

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

}  // namespace qy
