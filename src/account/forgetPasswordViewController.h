#pragma once
// Password recovery: the phone number and the user name go to the operator, which sends a
// new password by text message; the page shows the operator's answer and stays.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"
#include "ui/FieldLift.h"

namespace qy {

class forgetPasswordViewController : public BaseViewController,
                                     public HttpServiceJsonDelegate,
                                     public HttpServiceErrorDelegate,
                                     public platform::TextFieldDidBeginEditing,
                                     public platform::TextFieldDidEndEditing,
                                     public platform::TextFieldShouldReturn {
    QY_CLASS(forgetPasswordViewController, BaseViewController)
public:

    void viewDidLoad() override;

    void queDingMiMa(const std::shared_ptr<platform::View>& sender);
    // Lifts the page while a field edits, as far as the keyboard needs, and back down.
    void animateTextField(const std::shared_ptr<platform::TextField>& field, bool up);

    void textFieldDidBeginEditing(const std::shared_ptr<platform::TextField>& field) override;
    void textFieldDidEndEditing(const std::shared_ptr<platform::TextField>& field) override;
    bool textFieldShouldReturn(const std::shared_ptr<platform::TextField>& field) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    std::shared_ptr<platform::TextField> phoneNumber() const { return m_phoneNumber; }
    std::shared_ptr<platform::TextField> user() const { return m_user; }

private:
    FieldLift m_lift;
    std::shared_ptr<platform::TextField> m_phoneNumber;
    std::shared_ptr<platform::TextField> m_user;
};

}  // namespace qy
