/*
 * Steps the keyboard focus through a list of input controls and tells the page how far to move its
 * content. A control that begins editing becomes the current one through setViewStatus, which also
 * sets the two step buttons; stepping and Done both start from that current control. Ending an
 * edit comes back through editingEnded, so m_moving and the order in which m_currentControl is
 * cleared decide whether the page is told that editing is over. Text-field events are also passed
 * on to the extension delegate.
 */
#include "ui/KeyBoardWithToolBar.h"

namespace qy {

using namespace platform;

std::shared_ptr<KeyBoardWithToolBar> KeyBoardWithToolBar::create() {
    auto bar = std::make_shared<KeyBoardWithToolBar>();
    // Wiring waits until make_shared has returned, because shared_from_this has no owner to share
    // while the constructor runs.
    bar->wireItems();
    return bar;
}

KeyBoardWithToolBar::KeyBoardWithToolBar() {
    m_prevButtonItem = std::make_shared<BarButtonItem>("上一项", BarButtonItemStyle::Bordered);
    m_nextButtonItem = std::make_shared<BarButtonItem>("下一项", BarButtonItemStyle::Bordered);
    m_doneButtonItem = std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Bordered);
    m_spaceButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
    m_inputAccessoryView = std::make_shared<Toolbar>(Rect(0, 0, 320, 44));
    m_inputAccessoryView->setBarStyle(BarStyle::BlackTranslucent);
    // The flexible space takes up the spare width, which pushes the done button to the far end.
    m_inputAccessoryView->setItems({m_prevButtonItem, m_nextButtonItem, m_spaceButtonItem, m_doneButtonItem});
}

void KeyBoardWithToolBar::wireItems() {
    auto self = shared_from_this();
    m_prevButtonItem->setTarget(self, &KeyBoardWithToolBar::showPrevious);
    m_nextButtonItem->setTarget(self, &KeyBoardWithToolBar::showNext);
    m_doneButtonItem->setTarget(self, &KeyBoardWithToolBar::hiddenKeyBoard);
}

void KeyBoardWithToolBar::setControlList(std::vector<std::shared_ptr<View>> list) {
    m_controlList = std::move(list);
    std::weak_ptr<KeyBoardWithToolBar> self = weak_from_this();
    for (auto& control : m_controlList) {
        // A control that is neither a text field nor a text view stays in the list and can be
        // stepped to, but gets no toolbar and sends no callbacks here.
        if (auto field = std::dynamic_pointer_cast<TextField>(control)) {
            field->setDelegate(std::weak_ptr<TextFieldDelegate>(self.lock()));
            field->setInputAccessoryView(m_inputAccessoryView);
        } else if (auto tv = std::dynamic_pointer_cast<TextView>(control)) {
            tv->setDelegate(std::weak_ptr<TextViewDelegate>(self.lock()));
            tv->setInputAccessoryView(m_inputAccessoryView);
        }
    }
}

int KeyBoardWithToolBar::indexOf(const std::shared_ptr<View>& control) const {
    if (!control) return -1;
    for (size_t i = 0; i < m_controlList.size(); ++i)
        if (m_controlList[i] == control) return int(i);
    return -1;
}

void KeyBoardWithToolBar::setViewStatus(const std::shared_ptr<View>& control) {
    m_currentControl = control;
    int i = indexOf(control);
    int n = int(m_controlList.size());
    // With three controls, index 0 enables only next, index 1 both and index 2 only previous. A
    // control outside the list has index -1, which disables both.
    m_prevButtonItem->setEnabled(i > 0);
    m_nextButtonItem->setEnabled(i >= 0 && i < n - 1);
}

void KeyBoardWithToolBar::moveTo(int index) {
    auto current = m_currentControl.lock();
    // Resigning can report the end of editing back to this object. The flag makes editingEnded
    // ignore that report, so the page is not sent back to rest between two controls.
    m_moving = true;
    if (current) current->resignFirstResponder();
    m_moving = false;
    auto next = m_controlList[size_t(index)];
    next->becomeFirstResponder();
    // Needed for controls without callbacks here; for the others it only repeats what their begin
    // callback set.
    setViewStatus(next);
}

void KeyBoardWithToolBar::showPrevious() {
    int i = indexOf(m_currentControl.lock());
    if (i > 0) moveTo(i - 1);
}

void KeyBoardWithToolBar::showNext() {
    int i = indexOf(m_currentControl.lock());
    if (i >= 0 && i < int(m_controlList.size()) - 1) moveTo(i + 1);
}

void KeyBoardWithToolBar::hiddenKeyBoard() {
    if (auto current = m_currentControl.lock()) {
        // Cleared before resigning, so editingEnded no longer finds this control current and the
        // delegate hears of the end once, from the call below.
        m_currentControl.reset();
        current->resignFirstResponder();
    }
    if (auto d = std::dynamic_pointer_cast<KeyBoardDidClickDoneButton>(delegate())) d->didClickDoneButton();
}

void KeyBoardWithToolBar::editingEnded(const std::shared_ptr<View>& control) {
    // When another control has already become current, the end of the old one must not clear it or
    // notify the page.
    if (m_moving || !control || m_currentControl.lock() != control) return;
    m_currentControl.reset();
    if (auto d = std::dynamic_pointer_cast<KeyBoardDidClickDoneButton>(delegate())) d->didClickDoneButton();
}

namespace {
int offsetAbove(double top, double margin) {
    // A top of 100.7 with margin 40 gives 60; a top of 30 gives 0, so the offset is never
    // negative.
    return top > margin ? int(top - margin) : 0;  // int() cuts toward zero
}
}  // namespace

bool KeyBoardWithToolBar::textFieldShouldBeginEditing(const std::shared_ptr<TextField>& field) {
    setViewStatus(field);
    // The extension is told, but its answer is dropped: editing begins in any case.
    if (auto ext = std::dynamic_pointer_cast<TextFieldShouldBeginEditing>(extendFieldDelegate()))
        ext->textFieldShouldBeginEditing(field);
    int d = offsetAbove(field->frame().y(), 40);
    auto del = delegate();
    if (auto c = std::dynamic_pointer_cast<KeyBoardCalcContentOffset>(del)) c->calcContentOffset(d);
    if (auto e = std::dynamic_pointer_cast<KeyBoardOnEditingComponent>(del)) e->onEditingComponent(field, d);
    const bool placed = std::dynamic_pointer_cast<KeyBoardCalcContentOffset>(del) || std::dynamic_pointer_cast<KeyBoardOnEditingComponent>(del);
    // The built-in lift is the fallback for a delegate that implements neither placing interface,
    // or for no delegate at all; running both would move the content twice.
    if (!placed) m_lift.editingBegins(m_liftedView.lock(), field);
    return true;
}

bool KeyBoardWithToolBar::textFieldShouldEndEditing(const std::shared_ptr<TextField>& field) {
    if (auto ext = std::dynamic_pointer_cast<TextFieldShouldEndEditing>(extendFieldDelegate()))
        return ext->textFieldShouldEndEditing(field);
    return true;
}

bool KeyBoardWithToolBar::textFieldShouldClear(const std::shared_ptr<TextField>& field) {
    if (auto ext = std::dynamic_pointer_cast<TextFieldShouldClear>(extendFieldDelegate()))
        return ext->textFieldShouldClear(field);
    return true;
}

bool KeyBoardWithToolBar::textFieldShouldChangeCharacters(const std::shared_ptr<TextField>& field, TextRange range,
                                                          const std::string& replacement) {
    if (auto ext = std::dynamic_pointer_cast<TextFieldShouldChangeCharacters>(extendFieldDelegate()))
        return ext->textFieldShouldChangeCharacters(field, range, replacement);
    return true;
}

void KeyBoardWithToolBar::textFieldDidEndEditing(const std::shared_ptr<TextField>& field) {
    // Comes before the m_moving test inside editingEnded, so the lift hears of the end even while
    // the bar steps to another field.
    m_lift.editingEnded(field);
    editingEnded(field);
    if (auto ext = std::dynamic_pointer_cast<TextFieldDidEndEditing>(extendFieldDelegate()))
        ext->textFieldDidEndEditing(field);
}

bool KeyBoardWithToolBar::textFieldShouldReturn(const std::shared_ptr<TextField>& field) {
    if (auto ext = std::dynamic_pointer_cast<TextFieldShouldReturn>(extendFieldDelegate()))
        ext->textFieldShouldReturn(field);
    return true;
}

bool KeyBoardWithToolBar::textViewShouldBeginEditing(const std::shared_ptr<TextView>& view) {
    setViewStatus(view);
    // Text views use a margin of 50 instead of 40 and report only through calcContentOffset; the
    // lift and onEditingComponent serve text fields alone.
    int d = offsetAbove(view->frame().y(), 50);
    if (auto c = std::dynamic_pointer_cast<KeyBoardCalcContentOffset>(delegate())) c->calcContentOffset(d);
    return true;
}

void KeyBoardWithToolBar::textViewDidEndEditing(const std::shared_ptr<TextView>& view) { editingEnded(view); }

bool KeyBoardWithToolBar::textViewShouldChangeText(const std::shared_ptr<TextView>&, TextRange, const std::string&) {
    return true;
}

}  // namespace qy
