/*
 * Checks that a phone number and a user name were entered, posts both in one form, and shows
 * whatever message the reply carries. The bindings at the end tie the two fields and the submit
 * action to this class, and viewDidLoad makes the page the delegate of both fields, so their
 * editing events drive the lift. A reply arrives in requestJsonFinished and a failure in
 * requestError; neither leaves the page.
 */
#include "account/forgetPasswordViewController.h"

#include "net/ServiceResponse.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

void forgetPasswordViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<forgetPasswordViewController>(shared_from_this());
    // Either field may be null when no outlet filled it, so each is tested here and again before
    // its text is read.
    for (const auto& field : {m_phoneNumber, m_user})
        if (field) field->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    setTitle("找回密码");
}

void forgetPasswordViewController::animateTextField(const std::shared_ptr<TextField>& field, bool up) {
    // as far as the keyboard and its bar need, not so far that the field goes under the bars
    if (up)
        m_lift.editingBegins(view(), field);
    else
        m_lift.editingEnded(field);
}

void forgetPasswordViewController::textFieldDidBeginEditing(const std::shared_ptr<TextField>& field) {
    animateTextField(field, true);
}

void forgetPasswordViewController::textFieldDidEndEditing(const std::shared_ptr<TextField>& field) {
    animateTextField(field, false);
}

bool forgetPasswordViewController::textFieldShouldReturn(const std::shared_ptr<TextField>& field) {
    field->resignFirstResponder();
    return true;
}

// The checks run in order and stop at the first gap: with both fields empty, only the phone prompt
// shows and nothing is sent. Only emptiness is tested, so a phone of "12" is still posted.
void forgetPasswordViewController::queDingMiMa(const std::shared_ptr<View>&) {
    const std::string phone = m_phoneNumber ? m_phoneNumber->text() : std::string();
    const std::string name = m_user ? m_user->text() : std::string();
    if (phone.empty()) {
        ToastView::me()->show("请输入手机号", 3.0);
        return;
    }
    if (name.empty()) {
        ToastView::me()->show("请输入用户名", 3.0);
        return;
    }
    view()->endEditing(true);
    auto form = Value::dictionary();
    form.set("telNo", phone);
    form.set("userName", name);
    // The root ends with "/": this action follows it directly.
    requests().post(WebServiceAsk::webServiceBaseUrl() + "common/getPassword", form, {.once = true});
}

void forgetPasswordViewController::requestJsonFinished(const Value& json, const std::string&) {
    // A reply without the service's envelope is no answer: its words are not the operator's.
    const auto response = ServiceResponse::initWithJson(json);
    if (!response) return;
    // The message is shown whether the request was granted or refused, since no success flag is
    // read here; an empty one shows nothing.
    const std::string message = platform::textOf(response->result()["message"]);
    if (!message.empty()) ToastView::me()->show(message, 3.0);
}

void forgetPasswordViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("account", "password recovery failed: " + error.description());
}

QY_BINDINGS(forgetPasswordViewController) {
    return Table()
        .outlet("phoneNumber", &Self::m_phoneNumber)
        .outlet("user", &Self::m_user)
        .action("queDingMiMa:", &Self::queDingMiMa);
}

QY_REGISTER_VIEW_CONTROLLER(forgetPasswordViewController)

}  // namespace qy
