/*
 * Declares a scrolling text editor and the separate interfaces through which its delegate can
 * follow or veto editing. A delegate implements just the callbacks it wants, and the view finds
 * them by dynamic_cast at the moment of each call. The should callbacks run before any state
 * changes and can stop the step; the did callbacks run once the new state is in place.
 */
#pragma once
// A multi-line text view (scrolls its text). Delegate callbacks are optional interfaces.

#include <memory>
#include <string>

#include "platform/view/ScrollView.h"
#include "platform/view/TextField.h"
#include "platform/geometry/TextMetrics.h"

namespace platform {

class GraphicsContext;

class TextView;

// Virtual inheritance here and below gives an object that implements several callbacks a single
// shared base, so its conversion to TextViewDelegate stays unambiguous.
class TextViewDelegate : public virtual ScrollViewDelegate {};
// Returning false leaves the current first responder untouched, since the question comes before
// the base class moves the focus.
struct TextViewShouldBeginEditing : virtual TextViewDelegate {
    virtual bool textViewShouldBeginEditing(const std::shared_ptr<TextView>& tv) = 0;
};
struct TextViewDidBeginEditing : virtual TextViewDelegate {
    virtual void textViewDidBeginEditing(const std::shared_ptr<TextView>& tv) = 0;
};
// Returning false keeps the view editing, except when the end is forced.
struct TextViewShouldEndEditing : virtual TextViewDelegate {
    virtual bool textViewShouldEndEditing(const std::shared_ptr<TextView>& tv) = 0;
};
struct TextViewDidEndEditing : virtual TextViewDelegate {
    virtual void textViewDidEndEditing(const std::shared_ptr<TextView>& tv) = 0;
};
// The view still holds the old text during this call. For typed text the range is empty and sits
// at the end; for a backward delete the replacement is empty.
struct TextViewShouldChangeText : virtual TextViewDelegate {
    virtual bool textViewShouldChangeText(const std::shared_ptr<TextView>& tv, TextRange range,
                                          const std::string& replacement) = 0;
};
// Sent after the text and content size are updated, and only for edits made through change;
// setText does not trigger it.
struct TextViewDidChange : virtual TextViewDelegate {
    virtual void textViewDidChange(const std::shared_ptr<TextView>& tv) = 0;
};

// Must be owned by a shared_ptr before it takes focus or is edited, because self() relies on
// shared_from_this to hand the view to its delegate.
class TextView : public ScrollView {
public:
    std::string screenLine() const override { return "{" + dumpText() + "}"; }
    std::string shownText() const override { return dumpText(); }
    void paint(GraphicsContext& ctx) override;
    TextView();
    explicit TextView(Rect frame);
    std::string className() const override { return "UITextView"; }

    const std::string& text() const { return m_text; }
    void setText(std::string t);
    const Font& font() const { return m_font; }
    void setFont(Font f) { m_font = std::move(f); }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color c) { m_textColor = std::move(c); }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a) { m_alignment = a; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType k) { m_keyboard = k; }
    ReturnKeyType returnKeyType() const { return m_return; }
    void setReturnKeyType(ReturnKeyType r) { m_return = r; }
    std::shared_ptr<View> inputAccessoryView() const override { return m_accessory; }
    void setInputAccessoryView(std::shared_ptr<View> v) { m_accessory = std::move(v); }

    std::shared_ptr<TextViewDelegate> textDelegate() const { return m_textDelegate.lock(); }
    // Also the scroll delegate, as on the platform.
    void setDelegate(std::weak_ptr<TextViewDelegate> d);

    bool isEditing() const { return m_editing; }
    // A view that is not editable turns down the focus before its delegate is asked.
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // The keyboard (the view must be editing): shouldChangeText, change, didChange.
    bool insertText(const std::string& text);
    bool deleteBackward();

    void handleTap(Point local) override;
    std::string dumpText() const override { return m_text; }
    bool dumpsSubviews() const override { return false; }

protected:
    void forceResignFirstResponder() override;

private:
    std::shared_ptr<TextView> self();
    // The single path for keyboard edits; returns false if the view is not editing or the delegate
    // declines.
    bool change(TextRange range, const std::string& replacement);
    void updateContentSize();
    // UTF-8; positions in a TextRange are UTF-16 units and need converting.
    std::string m_text;
    Font m_font = Font::system(12);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    KeyboardType m_keyboard = KeyboardType::Default;
    ReturnKeyType m_return = ReturnKeyType::Default;
    std::shared_ptr<View> m_accessory;
    // Weak, so the view does not keep its delegate alive; textDelegate() gives null once it is
    // gone.
    std::weak_ptr<TextViewDelegate> m_textDelegate;
    // Set after the base class grants the focus and cleared after it is given up.
    bool m_editing = false;
};

}  // namespace platform
