#pragma once
// The common login page: user name, password and a remember switch. A successful login
// fills the login state (the ticket and school logins ride along in the reply), remembers or
// forgets the name and password as the switch says, and closes the page.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Switch.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"
#include "ui/FieldLift.h"

namespace qy {

// Told when the choice of the remember switch could not be kept.
inline constexpr const char* kNotRemembered = "未能记住账号密码，请检查手机存储空间";
inline constexpr const char* kNotForgotten = "未能清除记住的账号密码，下次登录可能仍会自动填入";

class newSumbitViewController : public BaseViewController,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate,
                                public platform::TextFieldDidBeginEditing,
                                public platform::TextFieldDidEndEditing,
                                public platform::TextFieldShouldReturn {
    QY_CLASS(newSumbitViewController, BaseViewController)
public:

    void viewDidLoad() override;

    // The remember switch changed.
    void jizhumima(const std::shared_ptr<platform::View>& sender);
    // Log in / forgot password / register.
    void dengLu(const std::shared_ptr<platform::View>& sender);
    void forget(const std::shared_ptr<platform::View>& sender);
    void resgit(const std::shared_ptr<platform::View>& sender);
    // Lifts the page while a field edits, as far as the keyboard needs, and back down.
    void animateTextField(const std::shared_ptr<platform::TextField>& field, bool up);

    void textFieldDidBeginEditing(const std::shared_ptr<platform::TextField>& field) override;
    void textFieldDidEndEditing(const std::shared_ptr<platform::TextField>& field) override;
    bool textFieldShouldReturn(const std::shared_ptr<platform::TextField>& field) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    bool choose() const { return *m_choose; }
    std::shared_ptr<platform::TextField> name() const { return m_name; }
    std::shared_ptr<platform::TextField> password() const { return m_password; }
    std::shared_ptr<platform::Switch> rember() const { return m_rember; }

private:
    FieldLift m_lift;
    void pushPage(std::shared_ptr<BaseViewController> page);

    // The switch's state, shared with the login out so that it reads the last flip at its
    // reply, and outlives the page.
    std::shared_ptr<bool> m_choose = std::make_shared<bool>(false);
    std::shared_ptr<platform::TextField> m_name;
    std::shared_ptr<platform::TextField> m_password;
    std::shared_ptr<platform::Switch> m_rember;
};

}  // namespace qy
