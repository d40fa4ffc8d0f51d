#include "account/newSumbitViewController.h"

#include <optional>

#include "account/LoginState.h"
#include "account/RememberedLogin.h"
#include "account/forgetPasswordViewController.h"
#include "account/newLoginViewController.h"
#include "net/NewLoginServiceAsk.h"
#include "net/ServiceResponse.h"
#include "net/TongjiAsk.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// The person's choice of the switch, kept as the login's reply comes in; a choice the disk did
// not take is told wherever the person is by then.
void keepChoice(bool remember, const std::string& user, const std::string& password) {
    if (remember) {
        RememberedLogin::remember(user, password, [](bool kept) {
            if (!kept) ToastView::me()->show(kNotRemembered, 5.0);
        });
    } else {
        RememberedLogin::forget([](bool forgotten) {
            if (!forgotten) ToastView::me()->show(kNotForgotten, 5.0);
        });
    }
}

std::shared_ptr<ImageView> fieldIcon(const std::string& name) {
    auto icon = std::make_shared<ImageView>(Image::named(name));
    if (icon->frame().width() <= 0) icon->setFrame(Rect(0, 0, 30, 30));
    return icon;
}

}  // namespace

void newSumbitViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    *m_choose = false;
    if (m_rember) m_rember->setOn(false);

    auto self = std::dynamic_pointer_cast<newSumbitViewController>(shared_from_this());
    for (const auto& field : {m_name, m_password}) {
        if (!field) continue;
        field->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
        field->setLeftViewMode(TextFieldViewMode::Always);
    }
    if (m_name) m_name->setLeftView(fieldIcon("theName.png"));
    if (m_password) {
        m_password->setLeftView(fieldIcon("thePassword.png"));
        m_password->setSecureTextEntry(true);
    }

    setTitle("登录");
    if (m_rember) {
        std::weak_ptr<newSumbitViewController> weak = self;
        m_rember->addTarget(self, [weak](const std::shared_ptr<Control>& sender) {
            if (auto page = weak.lock()) page->jizhumima(sender);
        }, ValueChanged, "jizhumima:");
    }

    if (RememberedLogin::isRemembered()) {
        if (m_name) m_name->setText(RememberedLogin::userName());
        const std::string remembered = RememberedLogin::password();
        if (m_password) m_password->setText(remembered);
        if (m_rember) m_rember->setOn(true);
        *m_choose = true;
    }
}

void newSumbitViewController::jizhumima(const std::shared_ptr<View>& sender) {
    auto sw = std::dynamic_pointer_cast<Switch>(sender);
    if (!sw) sw = m_rember;
    // Written where a login out reads it at its reply: each flip is the person's choice.
    if (sw) *m_choose = sw->isOn();
}

void newSumbitViewController::animateTextField(const std::shared_ptr<TextField>& field, bool up) {
    // as far as the keyboard and its bar need, not so far that the field goes under the bars
    if (up)
        m_lift.editingBegins(view(), field);
    else
        m_lift.editingEnded(field);
}

void newSumbitViewController::textFieldDidBeginEditing(const std::shared_ptr<TextField>& field) {
    animateTextField(field, true);
}

void newSumbitViewController::textFieldDidEndEditing(const std::shared_ptr<TextField>& field) {
    animateTextField(field, false);
}

bool newSumbitViewController::textFieldShouldReturn(const std::shared_ptr<TextField>& field) {
    field->resignFirstResponder();
    if (field == m_name && m_password) m_password->becomeFirstResponder();
    return true;
}

void newSumbitViewController::pushPage(std::shared_ptr<BaseViewController> page) {
    navigationItem()->setBackBarButtonItem(std::make_shared<BarButtonItem>(Image::named("back.png"), BarButtonItemStyle::Bordered));
    if (auto nav = navigationController()) nav->pushViewController(std::move(page), true);
}

void newSumbitViewController::forget(const std::shared_ptr<View>&) {
    pushPage(std::make_shared<forgetPasswordViewController>());
}

void newSumbitViewController::resgit(const std::shared_ptr<View>&) {
    pushPage(std::make_shared<newLoginViewController>());
}

void newSumbitViewController::dengLu(const std::shared_ptr<View>&) {
    const std::string user = m_name ? m_name->text() : std::string();
    const std::string pass = m_password ? m_password->text() : std::string();
    if (user.empty()) {
        ToastView::me()->show("请输入用户名", 2.0);
        return;
    }
    if (pass.empty()) {
        ToastView::me()->show("请输入密码", 2.0);
        return;
    }
    // the typed password never reaches the debug log, whatever line carries it
    Log::addSecret(pass);
    auto ask = std::make_shared<NewLoginServiceAsk>();
    ask->setAction("login");
    auto form = Value::dictionary();
    form.set("userName", user);
    form.set("password", pass);
    PageAsk how{.once = true};
    // The login state and the remember choice are the reply's whatever became of this page
    // (left or freed before the answer); only the word to the person goes with the page. The
    // login takes its place in the order of logins and logouts once it is out. The choice is
    // the switch as the person last set it: flipped while the login is out, the flip counts;
    // the page freed, the last state it showed holds.
    auto turn = std::make_shared<std::optional<LoginTurn>>();
    how.onReplyEvenIfGone = [user, pass, choice = m_choose, turn](const Value& json) {
        if (!*turn || !(*turn)->stands()) return;
        const auto response = ServiceResponse::initWithJson(json);
        if (!response || response->result()["success"] != Value("1")) return;
        std::make_shared<TongjiAsk>()->myAsk("用户登录", user);
        applyCommonLogin(response->result(), **turn);
        keepChoice(*choice, user, pass);
    };
    // Told to the person whatever became of this page, unless a later login or a logout has
    // overtaken it: its word would no longer be true.
    std::weak_ptr<newSumbitViewController> weak = std::static_pointer_cast<newSumbitViewController>(shared_from_this());
    how.onReply = [weak, turn](const Value& json, const std::string& address) {
        auto page = weak.lock();
        if (page && *turn && (*turn)->stands()) page->requestJsonFinished(json, address);
    };
    if (requests().send(ask, form, std::move(how))) *turn = startLogin(LoginKind::Common);
}

void newSumbitViewController::requestJsonFinished(const Value& json, const std::string&) {
    // A reply without the service's envelope is no answer, whatever its result says.
    const auto response = ServiceResponse::initWithJson(json);
    const Value r = response ? response->result() : Value();
    const bool success = r["success"] == Value("1");
    const std::string message = platform::textOf(r["message"]);
    // A refusal without a message of its own still tells the user it failed.
    if (!message.empty())
        ToastView::me()->show(message, 3.0);
    else if (!success)
        ToastView::me()->show(kAskFailed, 3.0);
    if (!success) return;

    // The login state and the remembered login were set as the reply came in.
    ToastView::me()->show("登陆成功", 2.0);

    back();
}

void newSumbitViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("account", "login failed: " + error.description());
    ToastView::me()->show(kAskFailed, 3.0);
}

QY_BINDINGS(newSumbitViewController) {
    return Table()
        .outlet("name", &Self::m_name)
        .outlet("password", &Self::m_password)
        .outlet("rember", &Self::m_rember)
        .action("dengLu:", &Self::dengLu)
        .action("forget:", &Self::forget)
        .action("resgit:", &Self::resgit)
        .action("jizhumima:", &Self::jizhumima);
}

QY_REGISTER_VIEW_CONTROLLER(newSumbitViewController)

}  // namespace qy
