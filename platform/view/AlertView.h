#pragma once
// A blocking alert: title, message and buttons. The cancel button (when given) has index 0,
// the other buttons follow in order. show() puts it on the key window above everything;
// a tap on a button reports its index to the delegate (clicked, then dismissed) and takes
// the alert away. An alert may carry text fields (plain, secure, or login and password).

#include <memory>
#include <string>
#include <vector>

#include "platform/view/View.h"

namespace platform {

class AlertView;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
};
class AlertViewClickedButton : public virtual AlertViewDelegate {
public:
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) = 0;
};
class AlertViewDidDismiss : public virtual AlertViewDelegate {
public:
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) = 0;
};
class AlertViewWillPresent : public virtual AlertViewDelegate {
public:
    virtual void willPresentAlertView(AlertView& alert) = 0;
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    AlertView();
    ~AlertView() override;
    std::string className() const override { return "UIAlertView"; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string t) { m_title = std::move(t); }
    const std::string& message() const { return m_message; }
    void setMessage(std::string m) { m_message = std::move(m); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { m_delegate = std::move(d); }

    // Returns the new button's index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle style);
    // Field 0 (and 1 for login and password); none for others or the default style.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    // Shows on the key window above everything (nothing when there is no key window).
    void show();
    bool isVisible() const { return m_visible; }
    // A user's tap on button `index`: clicked, then dismissed.
    void tapButton(int index);
    // Takes the alert away as if button `index` was chosen (the delegate hears did-dismiss
    // only, as on the platform).
    void dismissWithClickedButtonIndex(int index, bool animated);
    // The views of the buttons, in index order (the driver taps these).
    std::shared_ptr<View> buttonView(int index) const;

    // Alerts on the key window now, bottom first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    std::string dumpText() const override;
    bool dumpsSubviews() const override { return true; }

private:
    void build();
    std::string m_title, m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttons;
    int m_cancelIndex = -1;
    AlertViewStyle m_style = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> m_fields;
    std::vector<std::shared_ptr<View>> m_buttonViews;
    std::shared_ptr<View> m_box;
    bool m_visible = false;
};

}  // namespace platform
