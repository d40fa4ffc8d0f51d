/*
 * Shows one message at a time in a view that is reused for later shows. show() takes away what is
 * on screen, raises m_showCount, puts the view into the key window and starts a fade that carries
 * the count. animationDidStop checks that count before it calls hidden(). While m_isShowing is
 * false, hidden() and the keyboard watcher do nothing.
 */
#include "ui/ToastView.h"

#include "platform/view/Keyboard.h"
#include "platform/view/Screen.h"
#include "platform/view/Window.h"

namespace qy {

namespace {
const char* const kFadeName = "start_anim";
}

// A toast made by this constructor alone has no label and does not follow the keyboard; create()
// adds both.
ToastView::ToastView(platform::Rect frame) : View(frame) {}

std::shared_ptr<ToastView> ToastView::create(platform::Rect frame) {
    auto toast = std::make_shared<ToastView>(frame);
    toast->build();
    std::weak_ptr<ToastView> weak = toast;
    platform::Keyboard::addWatcher(toast, [weak] {
        // a keyboard that came up while the toast shows does not cover it
        if (auto t = weak.lock(); t && t->m_isShowing) t->placeAboveKeyboard();
    });
    return toast;
}

std::shared_ptr<ToastView> ToastView::me() {
    static const std::shared_ptr<ToastView> instance = create(platform::Rect(0, 0, 220, 65));
    return instance;
}

void ToastView::build() {
    m_msgLabel = platform::make<platform::Label>(frame());
    m_msgLabel->setTextColor(platform::Color::white());
    m_msgLabel->setFont(platform::Font::boldSystem(15));
    m_msgLabel->setTextAlignment(platform::TextAlignment::Center);
    m_msgLabel->setBackgroundColor(platform::Color::clear());
    m_msgLabel->setNumberOfLines(2);
    layer().cornerRadius = 5;
    layer().masksToBounds = true;
    setClipsToBounds(true);
    setBackgroundColor(platform::Color::black().withAlpha(0.7));
    addSubview(m_msgLabel);
    // The label was made with the toast's frame, whose origin belongs to the superview. Centring
    // it in the bounds puts it right for any origin.
    m_msgLabel->setCenter({bounds().width() / 2, bounds().height() / 2});
}

void ToastView::placeAboveKeyboard() {
    const platform::Rect screen = platform::Screen::main().bounds();
    const platform::Size size = frame().size;
    // above the keyboard and its bar while a field is being edited
    const double y = std::min(screen.height() - 270, platform::Keyboard::top() - size.height - 10);
    // The higher of the two places wins: on a 480-point screen with a 65-point toast and the
    // keyboard's top at 264, y is min(210, 189) = 189.
    setFrame(platform::Rect((screen.width() - size.width) / 2, y, size.width, size.height));
}

void ToastView::setMessage(const std::string& text) {
    m_message = text;
    if (m_msgLabel) m_msgLabel->setText(text);
}

void ToastView::hidden() {
    if (!m_isShowing) return;
    m_isShowing = false;
    removeFromSuperview();
}

void ToastView::show(const std::string& text, double duration) {
    // This returns before hidden(), so a toast that is already showing stays.
    if (duration <= 0) return;
    hidden();
    // Raised before the old animations are removed, so that a stop report sent during that removal
    // already carries an outdated count.
    ++m_showCount;
    // End the old fade now; its stop report is not the current show's and removes nothing.
    removeAllAnimations();
    setMessage(text);
    m_isShowing = true;
    // The last fade left alpha at 0. It must be 1 again before the animation block begins, or
    // there is nothing to fade from.
    setAlpha(1);
    placeAboveKeyboard();
    if (auto window = platform::Window::keyWindow()) window->addSubview(shared_from_this());
    auto self = std::static_pointer_cast<ToastView>(shared_from_this());
    View::beginAnimations(kFadeName, m_showCount);
    View::setAnimationDuration(duration);
    View::setAnimationDelegate(std::weak_ptr<platform::AnimationDidStopDelegate>(self));
    View::setAnimationCurve(platform::AnimationCurve::EaseInOut);
    setAlpha(0);
    View::commitAnimations();
}

void ToastView::animationDidStop(const std::string& animationID, bool finished, const std::any& context) {
    if (animationID != kFadeName || !finished) return;
    const auto* shown = std::any_cast<uint64_t>(&context);
    // A fade begun as show 3 and reported during show 4 is ignored; a context without a count
    // passes as current.
    if (shown && *shown != m_showCount) return;
    hidden();
}

}  // namespace qy
