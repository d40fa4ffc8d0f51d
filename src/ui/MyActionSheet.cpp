#include "ui/MyActionSheet.h"

#include "platform/core/DeviceProfile.h"
#include "platform/draw/Image.h"
#include "platform/view/Label.h"
#include "platform/view/Window.h"

namespace qy {

using namespace platform;

bool MyActionSheet::usesAlert() { return DeviceProfile::current().systemVersionNumber() >= 8.0; }

std::shared_ptr<MyActionSheet> MyActionSheet::create() {
    auto sheet = std::make_shared<MyActionSheet>();
    if (!usesAlert()) sheet->buildSheet();
    return sheet;
}

// The wheel takes its standard size whatever frame is asked for.
MyActionSheet::MyActionSheet() : PickerView(Rect(0, 40, 320, 216)) {}

void MyActionSheet::buildSheet() {
    m_sheet = std::make_shared<ActionSheet>();
    m_sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);

    m_control = std::make_shared<SegmentedControl>(std::vector<std::string>{"完成"});
    m_control->setMomentary(true);
    m_control->setFrame(Rect(260, 7, 50, 30));
    m_control->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    m_control->setTintColor(Color::black());
    std::weak_ptr<MyActionSheet> weak = std::static_pointer_cast<MyActionSheet>(shared_from_this());
    m_control->addTarget(std::shared_ptr<void>(), [weak](const std::shared_ptr<Control>&) {
        if (auto self = weak.lock()) self->onDismiss();
    }, ValueChanged, "onDismiss:");

    m_sheet->addSubview(m_control);
    // The wheel joins the sheet only while it is shown: the sheet and the wheel would
    // otherwise keep each other alive.

    // the band over the wheel's middle row
    auto band = std::make_shared<Label>(Rect(11, 130, 298, 35));
    if (auto img = Image::named("toolbar_translucent_background.png")) band->setBackgroundColor(Color::patternImage(img));
    band->setAlpha(0.8);
    m_sheet->addSubview(band);
}

int MyActionSheet::rowOf(const Value& list, const Value& chosen) {
    if (chosen.isNull()) return -1;
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i] == chosen) return int(i);
    return -1;
}

void MyActionSheet::showInView(const std::shared_ptr<View>& view) {
    // The sheet takes the keyboard away, as on the phone, whichever form it takes.
    if (auto window = view && view->window() ? view->window() : Window::keyWindow()) window->endEditing(true);
    reloadAllComponents();
    if (!usesAlert()) {
        if (!m_sheet) buildSheet();
        // The wheel stands at what is chosen now, so 完成 without a turn keeps it.
        if (auto d = std::dynamic_pointer_cast<MyActionSheetDelegate>(delegate())) {
            const int current = d->currentRowOfSheet(*this);
            if (current >= 0 && current < numberOfRowsInComponent(0)) selectRow(current, 0);
        }
        auto band = m_sheet->subviews().size() > 1 ? m_sheet->subviews().back() : nullptr;
        if (band) m_sheet->insertSubviewBelow(shared_from_this(), band);
        else m_sheet->addSubview(shared_from_this());
        // The platform sheet sizes itself to the bar and the wheel at the bottom of the screen.
        m_sheet->showInView(view);
        return;
    }
    m_ios8Sheet = AlertController::make("请选择", "", AlertControllerStyle::ActionSheet);
    std::weak_ptr<MyActionSheet> weak = std::static_pointer_cast<MyActionSheet>(shared_from_this());
    if (auto source = dataSource()) {
        auto self = std::static_pointer_cast<PickerView>(shared_from_this());
        int n = source->pickerViewNumberOfRowsInComponent(self, 0);
        auto titles = std::dynamic_pointer_cast<PickerViewTitleForRow>(delegate());
        for (int i = 0; i < n; ++i) {
            std::string title = titles ? titles->pickerViewTitleForRow(self, i, 0) : std::string();
            m_ios8Sheet->addAction(AlertAction::make(title, AlertActionStyle::Default, [weak, i](AlertAction&) {
                auto sheet = weak.lock();
                if (!sheet) return;
                sheet->m_curretnSelected = i;
                if (auto d = std::dynamic_pointer_cast<MyActionSheetDelegate>(sheet->delegate()))
                    d->didSelectedView(nullptr, i, *sheet);
            }));
        }
    }
    // Cancel chooses nothing: the page keeps what it had (reporting the last row again would
    // switch it back to that row, or to the first one).
    m_ios8Sheet->addAction(AlertAction::make("取消", AlertActionStyle::Cancel, [weak](AlertAction&) {
        auto sheet = weak.lock();
        if (!sheet) return;
        sheet->hidden();
        if (auto d = std::dynamic_pointer_cast<MyActionSheetDelegate>(sheet->delegate())) d->didCancelSheet(*sheet);
    }));
    auto presenter = m_curretnController.lock();
    if (!presenter) {
        if (auto window = Window::keyWindow()) presenter = window->rootViewController();
        m_curretnController = presenter;
    }
    if (presenter) presenter->presentViewController(m_ios8Sheet, true);
}

void MyActionSheet::dismissSheet() {
    if (!m_sheet) return;
    m_sheet->dismissWithClickedButtonIndex(0, true);
    if (superview() == m_sheet) removeFromSuperview();
}

void MyActionSheet::hidden() {
    if (!usesAlert()) {
        dismissSheet();
        return;
    }
    if (m_ios8Sheet) {
        if (auto presenter = m_ios8Sheet->presentingViewController()) presenter->dismissViewController(true);
    }
}

void MyActionSheet::report(const std::shared_ptr<View>& view, int index) {
    if (auto d = std::dynamic_pointer_cast<MyActionSheetDelegate>(delegate())) d->didSelectedView(view, index, *this);
}

void MyActionSheet::onDismiss() {
    if (!usesAlert()) {
        dismissSheet();
        int row = selectedRowInComponent(0);
        report(viewForRow(row, 0), row);
        return;
    }
    report(nullptr, m_curretnSelected);
}

}  // namespace qy
