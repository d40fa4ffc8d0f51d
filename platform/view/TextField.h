#pragma once
// A one-line text field. Its delegate is a set of optional one-method interfaces: a delegate
// answers a callback when it derives from that interface. Typing goes through
// shouldChangeCharacters with UTF-16 ranges, as the platform counts them.

#include <memory>
#include <string>

#include "platform/view/Control.h"
#include "platform/geometry/TextMetrics.h"

namespace platform {

class GraphicsContext;

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
};
struct TextFieldShouldBeginEditing : virtual TextFieldDelegate {
    virtual bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>& field) = 0;
};
struct TextFieldDidBeginEditing : virtual TextFieldDelegate {
    virtual void textFieldDidBeginEditing(const std::shared_ptr<TextField>& field) = 0;
};
struct TextFieldShouldEndEditing : virtual TextFieldDelegate {
    virtual bool textFieldShouldEndEditing(const std::shared_ptr<TextField>& field) = 0;
};
struct TextFieldDidEndEditing : virtual TextFieldDelegate {
    virtual void textFieldDidEndEditing(const std::shared_ptr<TextField>& field) = 0;
};
struct TextFieldShouldChangeCharacters : virtual TextFieldDelegate {
    virtual bool textFieldShouldChangeCharacters(const std::shared_ptr<TextField>& field, TextRange range,
                                                 const std::string& replacement) = 0;
};
struct TextFieldShouldReturn : virtual TextFieldDelegate {
    virtual bool textFieldShouldReturn(const std::shared_ptr<TextField>& field) = 0;
};
struct TextFieldShouldClear : virtual TextFieldDelegate {
    virtual bool textFieldShouldClear(const std::shared_ptr<TextField>& field) = 0;
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                          EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalization { None, Words, Sentences, AllCharacters };

class TextField : public Control {
public:
    // A disabled field keeps its look, as on the phone; its line says it is disabled.
    double drawnOpacity() const override { return 1; }
    std::string screenLine() const override;
    std::string shownText() const override;
    bool isCalled(const std::string& text, bool contains) const override;
    void paint(GraphicsContext& ctx) override;
    // Where its text (or placeholder) is drawn.
    std::optional<Rect> titleRect() const override;
    TextField();
    explicit TextField(Rect frame);
    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return m_text; }
    // Sets the text as code does: no delegate question, but editing-changed is not sent either.
    void setText(std::string text) {
        m_text = std::move(text);
        m_utf16Known = false;
    }
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string p) { m_placeholder = std::move(p); }
    const Font& font() const { return m_font; }
    void setFont(Font f) { m_font = std::move(f); }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color c) { m_textColor = std::move(c); }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a) { m_alignment = a; }
    TextBorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(TextBorderStyle s) { m_border = s; }
    const std::shared_ptr<Image>& background() const { return m_background; }
    void setBackground(std::shared_ptr<Image> img) { m_background = std::move(img); }

    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View> v);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode m) { m_leftViewMode = m; layoutSubviews(); }
    const std::shared_ptr<View>& rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View> v);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode m) { m_rightViewMode = m; layoutSubviews(); }
    TextFieldViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(TextFieldViewMode m) { m_clearMode = m; }
    bool clearsOnBeginEditing() const { return m_clearsOnBegin; }
    void setClearsOnBeginEditing(bool on) { m_clearsOnBegin = on; }

    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on) { m_secure = on; }
    KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType k) { m_keyboard = k; }
    ReturnKeyType returnKeyType() const { return m_return; }
    void setReturnKeyType(ReturnKeyType r) { m_return = r; }
    TextAutocapitalization autocapitalizationType() const { return m_autocap; }
    void setAutocapitalizationType(TextAutocapitalization a) { m_autocap = a; }
    bool autocorrection() const { return m_autocorrect; }
    void setAutocorrection(bool on) { m_autocorrect = on; }

    std::shared_ptr<View> inputAccessoryView() const override { return m_accessory; }
    void setInputAccessoryView(std::shared_ptr<View> v) { m_accessory = std::move(v); }
    const std::shared_ptr<View>& inputView() const { return m_inputView; }
    void setInputView(std::shared_ptr<View> v) { m_inputView = std::move(v); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { m_delegate = std::move(d); }

    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    // Asks shouldBeginEditing; then takes the keyboard, sends editing-did-begin and
    // didBeginEditing. Answers whether the field now edits.
    bool becomeFirstResponder() override;
    // Asks shouldEndEditing; then gives the keyboard up, sends editing-did-end and
    // didEndEditing. Answers whether the field gave it up.
    bool resignFirstResponder() override;

    // The keyboard, as a person uses it (the field must be editing; the driver makes it so).
    // Each call is one keystroke/paste: shouldChangeCharacters at the caret, then the change
    // and editing-changed. Answers whether the text changed.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // Return key: shouldReturn; when it answers yes, editing-did-end-on-exit goes out and, as
    // the platform does, a field with such actions gives up the keyboard.
    bool pressReturn();
    // The clear button: shouldClear, then the text empties (editing-changed).
    bool clear();

    void handleTap(Point local) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    // The text, or the placeholder when empty; a secure field shows one dot per character.
    std::string dumpText() const override;
    bool dumpsSubviews() const override { return false; }

protected:
    void forceResignFirstResponder() override;
    // The text changed by a keystroke, a paste or the clear button (after editing-changed).
    virtual void textDidChange() {}

private:
    // The box its words are drawn in, and the words (its text, dots for a secret one, else
    // its placeholder).
    Rect textBox() const;
    std::string drawnWords() const;
    // What a person reads in the field: its words as far as the box shows them, "…" where cut.
    std::string seenWords() const;

    std::shared_ptr<TextField> self();
    // The text's length in UTF-16 units, counted once and then kept along with each keystroke,
    // so typing costs the same at the end of a long text as at the start.
    size_t utf16Length();
    std::string m_text;
    size_t m_utf16Length = 0;
    bool m_utf16Known = false;
    std::string m_placeholder;
    Font m_font = Font::system(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_border = TextBorderStyle::None;
    std::shared_ptr<Image> m_background;
    std::shared_ptr<View> m_leftView, m_rightView;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    TextFieldViewMode m_rightViewMode = TextFieldViewMode::Never;
    TextFieldViewMode m_clearMode = TextFieldViewMode::Never;
    bool m_clearsOnBegin = false;
    bool m_secure = false;
    KeyboardType m_keyboard = KeyboardType::Default;
    ReturnKeyType m_return = ReturnKeyType::Default;
    TextAutocapitalization m_autocap = TextAutocapitalization::Sentences;
    bool m_autocorrect = true;
    std::shared_ptr<View> m_accessory, m_inputView;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing = false;
};

}  // namespace platform
