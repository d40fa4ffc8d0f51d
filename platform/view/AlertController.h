#pragma once
// The newer alert: a page presented by another page, in alert or action-sheet style, with
// actions (title, style, handler). A tap on an action dismisses the alert and then runs the
// action's handler. In action-sheet style the cancel action is shown last, wherever it was
// added. Pages may add their own subviews to its view.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/view/ViewController.h"

namespace platform {

class AlertController;
class TextField;
class Button;
class ScrollView;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : m_title(std::move(title)), m_style(style), m_handler(std::move(handler)) {}
    static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }
    const std::string& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    void run() { if (m_handler) m_handler(*this); }

private:
    std::string m_title;
    AlertActionStyle m_style;
    Handler m_handler;
    bool m_enabled = true;
};

class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> make(std::string title, std::string message, AlertControllerStyle style) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), style);
    }
    std::string className() const override { return "UIAlertController"; }

    const std::string& message() const { return m_message; }
    void setMessage(std::string m) { m_message = std::move(m); }
    AlertControllerStyle preferredStyle() const { return m_style; }

    void addAction(std::shared_ptr<AlertAction> action);
    // In the order shown (action-sheet style: cancel last).
    std::vector<std::shared_ptr<AlertAction>> actions() const;
    // Alert style only: a text field configured by the page.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_fields; }

    // A user's tap on the action with this title / at this shown index: dismiss, then the
    // handler. False when there is no such enabled action.
    bool tapAction(const std::string& title);
    bool tapActionAtIndex(int index);
    std::shared_ptr<View> actionView(int index) const;

    // Alert controllers presented in the key window now, bottom first.
    static std::vector<std::shared_ptr<AlertController>> visibleAlertControllers();

    bool coversPresenter() const override { return false; }
    void loadView() override;
    void viewDidLoad() override;

private:
    void buildChrome();
    // Action-sheet style: puts the rows (all but a cancel) in a scroll view between `top` and
    // `room` (panel coordinates), the cancel below it; answers the panel's height. Only the
    // rows in view (and a screenful either side) have buttons, made as the rows scroll.
    double scrollSheetRows(View& panel, double top, double room);
    void makeSheetRowsInView();
    // The button of the shown action at `index`, kept as its action view.
    std::shared_ptr<Button> makeActionButton(size_t index, Rect frame);
    std::string m_message;
    AlertControllerStyle m_style;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::vector<std::shared_ptr<TextField>> m_fields;
    std::vector<std::shared_ptr<AlertAction>> m_shown;  // actions() as last laid out
    std::vector<std::shared_ptr<View>> m_actionViews;  // none for a sheet row not made
    std::weak_ptr<ScrollView> m_sheetRows;
    size_t m_sheetRowCount = 0;
    std::pair<size_t, size_t> m_madeRows{0, 0};  // the sheet rows made: from, to (not included)
    std::shared_ptr<View> m_panel;
    bool m_handled = false;
};

}  // namespace platform
