#pragma once
// An action sheet: a panel from the bottom of the window with a title and buttons
// (destructive first, then the others, then cancel, as indices). It may hold subviews of
// the page's own (a picker and a bar, say). A tap on a button reports its index (clicked,
// then dismissed); dismissWithClickedButtonIndex takes it away from code.

#include <memory>
#include <string>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
};
class ActionSheetClickedButton : public virtual ActionSheetDelegate {
public:
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) = 0;
};
class ActionSheetDidDismiss : public virtual ActionSheetDelegate {
public:
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) = 0;
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View {
public:
    ActionSheet();
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;
    std::string className() const override { return "UIActionSheet"; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string t) { m_title = std::move(t); }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { m_delegate = std::move(d); }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle s) { m_style = s; }

    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }

    // Shows on the window of `view` (the key window when it has none), at the bottom.
    void showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return m_visible; }
    void tapButton(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);
    std::shared_ptr<View> buttonView(int index) const;

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

    std::string dumpText() const override;

private:
    void layoutButtons();
    std::string m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    ActionSheetStyle m_style = ActionSheetStyle::Automatic;
    std::vector<std::shared_ptr<View>> m_buttonViews;
    std::shared_ptr<View> m_dimmer;
    std::shared_ptr<View> m_titleLabel;
    bool m_visible = false;
};

}  // namespace platform
