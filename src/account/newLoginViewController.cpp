#include "account/newLoginViewController.h"

#include <algorithm>

#include "net/NewLoginServiceAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Screen.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {
constexpr double kFormMargin = 20;  // below the register button
}  // namespace

void newLoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const Rect frame = view()->bounds();
    if (m_scroll) {
        m_scroll->setFrame(frame);
        m_scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    if (m_theView) {
        // The form is as tall as its controls and a margin below them, whatever the screen:
        // a drag moves it no further than its end (and, while a field is edited, than what
        // brings its end above the keyboard).
        double end = 0;
        for (const auto& control : m_theView->subviews()) end = std::max(end, control->frame().maxY());
        m_theView->setFrame(Rect(frame.x(), frame.y(), frame.width(), end + kFormMargin));
        if (m_scroll) {
            m_scroll->setContentSize(Size{frame.width(), m_theView->frame().height()});
            m_scroll->addSubview(m_theView);
        }
    }
    auto self = std::dynamic_pointer_cast<newLoginViewController>(shared_from_this());
    for (const auto& field : {m_name, m_displayName, m_phoneNumber, m_Ma, m_password, m_passwordAgain})
        if (field) field->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    setTitle("注册");
}

void newLoginViewController::textFieldDidBeginEditing(const std::shared_ptr<TextField>& field) {
    m_fieldScroll.editingBegins(m_scroll, field);
}

void newLoginViewController::textFieldDidEndEditing(const std::shared_ptr<TextField>& field) {
    m_fieldScroll.editingEnded(field);
}

bool newLoginViewController::textFieldShouldReturn(const std::shared_ptr<TextField>& field) {
    field->resignFirstResponder();
    const std::shared_ptr<TextField> chain[] = {m_name, m_displayName, m_phoneNumber, m_Ma, m_password, m_passwordAgain};
    if (field == m_passwordAgain) {
        const std::string first = m_password ? m_password->text() : std::string();
        if (first != field->text()) {
            ToastView::me()->show("密码不匹配", 2.0);
            field->becomeFirstResponder();
        }
        return true;
    }
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        if (chain[i] && chain[i] == field) {
            if (chain[i + 1]) chain[i + 1]->becomeFirstResponder();
            break;
        }
    }
    return true;
}

void newLoginViewController::post(const std::string& action, const Value& form) {
    auto ask = std::make_shared<NewLoginServiceAsk>();
    ask->setAction(action);
    // Both change something on the server (a code texted, an account made): once per tap.
    requests().send(ask, form, {.once = true});
}

void newLoginViewController::yanZhengMa(const std::shared_ptr<View>&) {
    auto form = Value::dictionary();
    form.set("telNo", m_phoneNumber ? m_phoneNumber->text() : std::string());
    post("getValidateCode", form);
}

void newLoginViewController::sumbit(const std::shared_ptr<View>&) {
    auto text = [](const std::shared_ptr<TextField>& f) { return f ? f->text() : std::string(); };
    platform::Log::addSecret(text(m_password));
    auto form = Value::dictionary();
    form.set("userName", text(m_name));
    form.set("password", text(m_password));
    form.set("phoneNo", text(m_phoneNumber));
    form.set("validateCode", text(m_Ma));
    post("register", form);
}

void newLoginViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // A refusal ("success" "0") and a server error envelope (no result object at all) are
    // failures the user must hear about, and so is a reply without the service's envelope
    // ("status"); any other result object counts as done.
    const auto response = ServiceResponse::initWithJson(json);
    const Value r = response ? response->result() : Value();
    const bool done = r.isDict() && r["success"].description() != "0";
    if (!done) {
        std::string message = platform::textOf(r["message"]);
        if (message.empty()) message = platform::textOf(json["error"]);
        ToastView::me()->show(message.empty() ? kAskFailed : message, 2.0);
        return;
    }
    if (isReplyTo(address, "common", "getValidateCode")) {
        ToastView::me()->show("请注意查收验证码", 2.0);
        return;
    }
    ToastView::me()->show("注册成功", 2.0);
    back();
}

void newLoginViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("account", "registration failed: " + error.description());
    ToastView::me()->show(kAskFailed, 3.0);
}

QY_BINDINGS(newLoginViewController) {
    return Table()
        .outlet("name", &Self::m_name)
        .outlet("password", &Self::m_password)
        .outlet("passwordAgain", &Self::m_passwordAgain)
        .outlet("phoneNumber", &Self::m_phoneNumber)
        .outlet("Ma", &Self::m_Ma)
        .outlet("displayName", &Self::m_displayName)
        .outlet("scroll", &Self::m_scroll)
        .outlet("theView", &Self::m_theView)
        .action("yanZhengMa:", &Self::yanZhengMa)
        .action("sumbit:", &Self::sumbit);
}

QY_REGISTER_VIEW_CONTROLLER(newLoginViewController)

}  // namespace qy
