#pragma once
// Registration of the common account: user name, display name, phone, a verification code
// sent to that phone, and the password twice, in a form that scrolls.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"
#include "ui/FieldLift.h"

namespace qy {

class newLoginViewController : public BaseViewController,
                               public HttpServiceJsonDelegate,
                               public HttpServiceErrorDelegate,
                               public platform::TextFieldShouldReturn,
                               public platform::TextFieldDidBeginEditing,
                               public platform::TextFieldDidEndEditing {
    QY_CLASS(newLoginViewController, BaseViewController)
public:

    void viewDidLoad() override;

    // Ask for a verification code / register.
    void yanZhengMa(const std::shared_ptr<platform::View>& sender);
    void sumbit(const std::shared_ptr<platform::View>& sender);

    // Return steps through the form; the last field checks the two passwords agree.
    bool textFieldShouldReturn(const std::shared_ptr<platform::TextField>& field) override;
    // The field being edited, and the button beside it, are scrolled above the keyboard.
    void textFieldDidBeginEditing(const std::shared_ptr<platform::TextField>& field) override;
    void textFieldDidEndEditing(const std::shared_ptr<platform::TextField>& field) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    std::shared_ptr<platform::TextField> name() const { return m_name; }
    std::shared_ptr<platform::TextField> password() const { return m_password; }
    std::shared_ptr<platform::TextField> passwordAgain() const { return m_passwordAgain; }
    std::shared_ptr<platform::TextField> phoneNumber() const { return m_phoneNumber; }
    std::shared_ptr<platform::TextField> Ma() const { return m_Ma; }
    std::shared_ptr<platform::TextField> displayName() const { return m_displayName; }
    std::shared_ptr<platform::ScrollView> scroll() const { return m_scroll; }
    std::shared_ptr<platform::View> theView() const { return m_theView; }

private:
    void post(const std::string& action, const platform::Value& form);

    std::shared_ptr<platform::TextField> m_name;
    std::shared_ptr<platform::TextField> m_password;
    std::shared_ptr<platform::TextField> m_passwordAgain;
    std::shared_ptr<platform::TextField> m_phoneNumber;
    std::shared_ptr<platform::TextField> m_Ma;
    std::shared_ptr<platform::TextField> m_displayName;
    std::shared_ptr<platform::ScrollView> m_scroll;
    std::shared_ptr<platform::View> m_theView;
    FieldScroll m_fieldScroll;
};

}  // namespace qy
