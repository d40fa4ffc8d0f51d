/*
 * Declares the keyboard bar and the small interfaces through which a page hears from it. A page
 * implements only the interfaces it wants, and the bar finds them by dynamic cast at each event.
 * The bar owns its buttons, its toolbar and the listed controls, but refers weakly to the current
 * control, both delegates and the lifted view, so those may disappear at any time and are locked
 * before use.
 */
#pragma once
// The "上一项 / 下一项 / 完成" bar above the keyboard, stepping through a page's input
// controls in order. It is the text-field delegate of every field in its list.

#include <memory>
#include <vector>

#include "platform/view/BarButtonItem.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"
#include "platform/view/Toolbar.h"
#include "ui/FieldLift.h"

namespace qy {

// Carries no calls of its own; the virtual destructor makes it polymorphic, which the dynamic
// casts to the interfaces below require.
class KeyBoardWithToolBarDelegate {
public:
    virtual ~KeyBoardWithToolBarDelegate() = default;
};
// Inheritance is virtual so that a page implementing several of these interfaces still has one
// base object and converts to it without ambiguity. The offset is the control's top less a margin,
// cut to a whole number and at least 0.
struct KeyBoardCalcContentOffset : virtual KeyBoardWithToolBarDelegate {
    virtual void calcContentOffset(int offset) = 0;
};
// Sent for the done button, and also when the current control stops editing without a step to a
// neighbour.
struct KeyBoardDidClickDoneButton : virtual KeyBoardWithToolBarDelegate {
    virtual void didClickDoneButton() = 0;
};
// Sent for text fields only. The offset is a double but carries the same whole number that
// calcContentOffset receives.
struct KeyBoardOnEditingComponent : virtual KeyBoardWithToolBarDelegate {
    virtual void onEditingComponent(const std::shared_ptr<platform::View>& control, double offset) = 0;
};

// Must be owned by a shared_ptr, since wiring the buttons calls shared_from_this and
// setControlList hands out weak references to this object.
class KeyBoardWithToolBar : public std::enable_shared_from_this<KeyBoardWithToolBar>,
                            public platform::TextFieldShouldBeginEditing,
                            public platform::TextFieldShouldEndEditing,
                            public platform::TextFieldShouldClear,
                            public platform::TextFieldShouldChangeCharacters,
                            public platform::TextFieldDidEndEditing,
                            public platform::TextFieldShouldReturn,
                            public platform::TextViewShouldBeginEditing,
                            public platform::TextViewShouldChangeText,
                            public platform::TextViewDidEndEditing {
public:
    // Builds the bar; use create() so the bar items can call back.
    static std::shared_ptr<KeyBoardWithToolBar> create();
    KeyBoardWithToolBar();

    const std::vector<std::shared_ptr<platform::View>>& controlList() const { return m_controlList; }
    // The order of the list is the order of stepping. Text fields and text views in it have their
    // delegate and accessory view replaced by this bar.
    void setControlList(std::vector<std::shared_ptr<platform::View>> list);

    // Stepping does nothing at the ends of the list, or when the current control is none or not
    // listed.
    void showPrevious();
    void showNext();
    void hiddenKeyBoard();
    // Makes the control current without moving the focus.
    void setViewStatus(const std::shared_ptr<platform::View>& control);

    std::shared_ptr<platform::View> currentControl() const { return m_currentControl.lock(); }
    std::shared_ptr<KeyBoardWithToolBarDelegate> delegate() const { return m_delegate.lock(); }
    // Held weakly: the caller must keep the delegate alive, otherwise its notifications silently
    // stop.
    void setDelegate(std::weak_ptr<KeyBoardWithToolBarDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<platform::TextFieldDelegate> extendFieldDelegate() const { return m_extendFieldDelegate.lock(); }
    // Receives text-field events after or in place of the bar's own handling. For ending, clearing
    // and changing characters its answer decides; for beginning and return it is ignored.
    void setExtendFieldDelegate(std::weak_ptr<platform::TextFieldDelegate> d) { m_extendFieldDelegate = std::move(d); }
    // The page's view, lifted while a field edits when no delegate places the content itself.
    void setLiftedView(std::weak_ptr<platform::View> v) { m_liftedView = std::move(v); }

    const std::shared_ptr<platform::Toolbar>& inputAccessoryView() const { return m_inputAccessoryView; }
    const std::shared_ptr<platform::BarButtonItem>& prevButtonItem() const { return m_prevButtonItem; }
    const std::shared_ptr<platform::BarButtonItem>& nextButtonItem() const { return m_nextButtonItem; }
    const std::shared_ptr<platform::BarButtonItem>& doneButtonItem() const { return m_doneButtonItem; }

    // text-field callbacks
    bool textFieldShouldBeginEditing(const std::shared_ptr<platform::TextField>& field) override;
    bool textFieldShouldEndEditing(const std::shared_ptr<platform::TextField>& field) override;
    bool textFieldShouldClear(const std::shared_ptr<platform::TextField>& field) override;
    bool textFieldShouldChangeCharacters(const std::shared_ptr<platform::TextField>& field, platform::TextRange range,
                                         const std::string& replacement) override;
    void textFieldDidEndEditing(const std::shared_ptr<platform::TextField>& field) override;
    bool textFieldShouldReturn(const std::shared_ptr<platform::TextField>& field) override;
    // text-view callbacks
    bool textViewShouldBeginEditing(const std::shared_ptr<platform::TextView>& view) override;
    bool textViewShouldChangeText(const std::shared_ptr<platform::TextView>& view, platform::TextRange range,
                                  const std::string& replacement) override;
    void textViewDidEndEditing(const std::shared_ptr<platform::TextView>& view) override;

private:
    void wireItems();
    // Compares pointers, not contents; -1 for none or for a control that is not listed.
    int indexOf(const std::shared_ptr<platform::View>& control) const;
    // The index must lie inside the list, as it is not checked here; showPrevious and showNext
    // test it first.
    void moveTo(int index);
    // Editing of `control` ended: unless the bar is moving to another of its controls, the page
    // goes back as after 完成 (a sheet or a return that takes the keyboard away).
    void editingEnded(const std::shared_ptr<platform::View>& control);

    std::vector<std::shared_ptr<platform::View>> m_controlList;
    std::shared_ptr<platform::BarButtonItem> m_prevButtonItem;
    std::shared_ptr<platform::BarButtonItem> m_nextButtonItem;
    std::shared_ptr<platform::BarButtonItem> m_doneButtonItem;
    std::shared_ptr<platform::BarButtonItem> m_spaceButtonItem;
    // The control being edited; empty after Done or once its editing has ended.
    std::weak_ptr<platform::View> m_currentControl;
    std::weak_ptr<KeyBoardWithToolBarDelegate> m_delegate;
    // One toolbar serves all controls, so the button states always describe the current control.
    std::shared_ptr<platform::Toolbar> m_inputAccessoryView;
    std::weak_ptr<platform::TextFieldDelegate> m_extendFieldDelegate;
    std::weak_ptr<platform::View> m_liftedView;
    FieldLift m_lift;
    // True only while moveTo makes the old control resign.
    bool m_moving = false;
};

}  // namespace qy
