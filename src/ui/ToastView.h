#pragma once
// The one toast: a dark rounded box with up to two lines of white text near the lower middle
// of the screen, fading out over the seconds it is shown for. A newer toast takes the old one
// away at once; the old fade's end then removes nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/View.h"

namespace qy {

class ToastView : public platform::View, public platform::AnimationDidStopDelegate {
    QY_VIEW_CLASS(ToastView, platform::View)
public:
    explicit ToastView(platform::Rect frame);
    // Makes a toast with its label (the label is added after construction).
    static std::shared_ptr<ToastView> create(platform::Rect frame);
    // The shared toast, 220 × 65.
    static std::shared_ptr<ToastView> me();

    // Shows the text in the key window and fades it out over `duration` seconds; nothing
    // happens for a duration of zero or less.
    void show(const std::string& text, double duration);
    // Takes a showing toast away at once.
    void hidden();

    bool isShowing() const { return m_isShowing; }
    const std::string& message() const { return m_message; }
    void setMessage(const std::string& text);
    double duration() const { return m_duration; }
    void setDuration(double d) { m_duration = d; }
    std::shared_ptr<platform::Label> msgLabel() const { return m_msgLabel; }

    void animationDidStop(const std::string& animationID, bool finished, const std::any& context) override;

private:
    void build();
    void placeAboveKeyboard();

    bool m_isShowing = false;
    std::shared_ptr<platform::Label> m_msgLabel;
    std::string m_message;
    double m_duration = 0;
    // Which show a fade belongs to: only the current show's finished fade removes the toast.
    uint64_t m_showCount = 0;
};

}  // namespace qy
