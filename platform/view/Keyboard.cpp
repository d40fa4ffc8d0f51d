#include "platform/view/Keyboard.h"

#include <memory>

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

double Keyboard::top() {
    if (auto f = frame()) return f->minY();
    return Screen::main().bounds().height();
}

}  // namespace platform
