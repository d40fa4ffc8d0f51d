#include "platform/view/Keyboard.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

namespace platform {

std::shared_ptr<View> Keyboard::editedView() {
    auto responder = View::currentFirstResponder();
    auto window = Window::keyWindow();
    if (!responder || !window) return nullptr;
    if (responder.get() != window.get() && !responder->isDescendantOf(window.get())) return nullptr;
    if (!responder->isVisibleOnScreen()) return nullptr;
    return responder;
}

std::optional<Rect> Keyboard::frame() {
    auto responder = editedView();
    if (!responder) return std::nullopt;
    Rect screen = Screen::main().bounds();
    double bar = 0;
    if (auto acc = responder->inputAccessoryView()) bar = acc->frame().height();
    double h = kHeight + bar;
    return Rect(0, screen.height() - h, screen.width(), h);
}

double Keyboard::liftFor(const View& page, const View& field) {
    constexpr double kGap = 4;  // between the field and the bar above the keys
    // the keyboard this field brings up (asked also just before its editing begins)
    double bar = 0;
    if (auto acc = field.inputAccessoryView()) bar = acc->frame().height();
    const double keyboardTop = Screen::main().bounds().height() - kHeight - bar;
    Rect f = field.convertRectToView(field.bounds(), nullptr);
    Rect p = page.convertRectToView(page.bounds(), nullptr);
    double need = f.maxY() + kGap - keyboardTop;
    if (need <= 0) return 0;
    return std::max(0.0, std::min(need, f.minY() - p.minY() - kGap));
}

namespace {
std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>>& watchers() {
    static std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> list;
    return list;
}
}  // namespace

void Keyboard::addWatcher(std::weak_ptr<void> owner, std::function<void()> placeAgain) {
    watchers().emplace_back(std::move(owner), std::move(placeAgain));
}

void Keyboard::fieldChanged() {
    auto& list = watchers();
    std::erase_if(list, [](const auto& w) { return w.first.expired(); });
    // a copy: a watcher may add another
    auto now = list;
    for (const auto& [owner, placeAgain] : now)
        if (!owner.expired() && placeAgain) placeAgain();
}

double Keyboard::top() {
    if (auto f = frame()) return f->minY();
    return Screen::main().bounds().height();
}

}  // namespace platform
