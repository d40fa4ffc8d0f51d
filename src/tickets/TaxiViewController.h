#pragma once
// The taxi entry form: a name and a phone number, then the partner's web app.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/TextField.h"
#include "ui/BaseViewController.h"

namespace qy {

class TaxiViewController : public BaseViewController {
    QY_CLASS(TaxiViewController, BaseViewController)
public:

    void viewDidLoad() override;
    void back() override;
    void goJiaoche(const std::shared_ptr<platform::View>& sender);

    // The web app's address for these values (each percent-encoded).
    static std::string webAppAddress(const std::string& name, const std::string& phone, const std::string& deviceId);

    const std::shared_ptr<platform::TextField>& un() const { return m_un; }
    const std::shared_ptr<platform::TextField>& pw() const { return m_pw; }

private:
    std::shared_ptr<platform::TextField> m_un;
    std::shared_ptr<platform::TextField> m_pw;
    std::shared_ptr<platform::Button> m_jc;
};

}  // namespace qy
