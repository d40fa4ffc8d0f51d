/*
 * Runs a one-line field's editing, layout and drawing. A keystroke is first put to the delegate,
 * then the text changes, then EditingChanged goes out and textDidChange runs. m_editing marks the
 * time between gaining and losing the keyboard; it gates typing, deleting and Return, and decides
 * which side views show. Painting and the queries about what is on screen share textBox and
 * drawnWords, so they work from the same box and words. The editing methods need a field owned by
 * a shared_ptr, because they pass the field itself to the delegate.
 */
#include "platform/view/TextField.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"
#include "platform/geometry/DrawnText.h"
#include "platform/geometry/TextMetrics.h"

#include <unicode/unistr.h>

namespace platform {

TextField::TextField() = default;

TextField::TextField(Rect frame) : Control(frame) {}

// shared_from_this throws when no shared_ptr owns the field, so the methods that use this cannot
// run on a field held by value or from a constructor.
std::shared_ptr<TextField> TextField::self() { return std::static_pointer_cast<TextField>(shared_from_this()); }

void TextField::setLeftView(std::shared_ptr<View> v) {
    if (m_leftView) m_leftView->removeFromSuperview();
    m_leftView = std::move(v);
    if (m_leftView) addSubview(m_leftView);
    // Laid out at once, not just marked for later, because textBox reads the side view's frame and
    // hidden flag.
    layoutSubviews();
}

void TextField::setRightView(std::shared_ptr<View> v) {
    if (m_rightView) m_rightView->removeFromSuperview();
    m_rightView = std::move(v);
    if (m_rightView) addSubview(m_rightView);
    layoutSubviews();
}

bool TextField::becomeFirstResponder() {
    // Taking the keyboard again while editing succeeds without asking the delegate or sending the
    // events a second time.
    if (m_editing && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Holding a shared_ptr keeps the field alive even if a callback drops its last other owner.
    auto me = self();
    auto d = delegate();
    if (auto q = dynamic_cast<TextFieldShouldBeginEditing*>(d.get()))
        if (!q->textFieldShouldBeginEditing(me)) return false;
    if (!View::becomeFirstResponder()) return false;
    // Set before the layout, since WhileEditing and UnlessEditing views are shown or hidden by
    // this flag. Clearing also comes before the events, so listeners to EditingDidBegin already
    // see the empty text.
    m_editing = true;
    if (m_clearsOnBegin) setText({});
    layoutSubviews();
    sendActionsForControlEvents(EditingDidBegin);
    // Fetched again because the actions just sent may have replaced the delegate or let it go; it
    // is held only weakly.
    d = delegate();
    if (auto q = dynamic_cast<TextFieldDidBeginEditing*>(d.get())) q->textFieldDidBeginEditing(me);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!m_editing) return View::resignFirstResponder();
    auto me = self();
    auto d = delegate();
    // A refusal leaves the field editing, with nothing changed and no event sent.
    if (auto q = dynamic_cast<TextFieldShouldEndEditing*>(d.get()))
        if (!q->textFieldShouldEndEditing(me)) return false;
    View::resignFirstResponder();
    // Cleared before the events go out, so a listener that resigns again takes the early return
    // above and the end of editing is not announced twice.
    m_editing = false;
    layoutSubviews();
    sendActionsForControlEvents(EditingDidEnd);
    d = delegate();
    if (auto q = dynamic_cast<TextFieldDidEndEditing*>(d.get())) q->textFieldDidEndEditing(me);
    return true;
}

void TextField::forceResignFirstResponder() {
    // Unlike resignFirstResponder, this does not ask the delegate. It still reports the end of
    // editing, and only if the field was editing.
    View::forceResignFirstResponder();
    if (!m_editing) return;
    m_editing = false;
    layoutSubviews();
    sendActionsForControlEvents(EditingDidEnd);
    auto d = delegate();
    if (auto q = dynamic_cast<TextFieldDidEndEditing*>(d.get())) q->textFieldDidEndEditing(self());
}

bool TextField::insertText(const std::string& text) {
    if (!m_editing || !isEnabled()) return false;
    auto me = self();
    // the caret stands at the end: a keystroke inserts there
    TextRange range{utf16Length(), 0};
    auto d = delegate();
    // The delegate may call setText while it is being asked. That resets m_utf16Known, which
    // utf16Length() has just set, so the flag tells below whether the text was replaced meanwhile.
    if (auto q = dynamic_cast<TextFieldShouldChangeCharacters*>(d.get()))
        if (!q->textFieldShouldChangeCharacters(me, range, text)) return false;
    if (m_utf16Known) {
        // appended, not the whole text encoded again
        m_text += text;
        m_utf16Length += TextMetrics::utf16Length(text);
    } else {  // the delegate set another text meanwhile
        m_text = TextMetrics::replaceUtf16(m_text, range, text);
    }
    sendActionsForControlEvents(EditingChanged);
    textDidChange();
    return true;
}

size_t TextField::utf16Length() {
    // setText only marks the count as stale; it is taken here on first need. Code that changes
    // m_text directly must either adjust m_utf16Length or leave the flag false.
    if (!m_utf16Known) {
        m_utf16Length = TextMetrics::utf16Length(m_text);
        m_utf16Known = true;
    }
    return m_utf16Length;
}

bool TextField::deleteBackward() {
    if (!m_editing || !isEnabled() || m_text.empty()) return false;
    auto me = self();
    // one character (a surrogate pair is one): the last code point's bytes
    size_t lastStart = m_text.size() - 1;
    while (lastStart > 0 && (static_cast<unsigned char>(m_text[lastStart]) & 0xC0) == 0x80) --lastStart;
    // UTF-8 continuation bytes have the top bits 10, so the walk back stops at the last
    // character's first byte. For "a" followed by an emoji of four bytes, lastStart goes from 4 to
    // 1, units is 2 and end is 3.
    const size_t units = TextMetrics::utf16Length(m_text.substr(lastStart));
    const size_t end = utf16Length();
    // The minimum keeps the unsigned subtraction from wrapping below zero. In the example above
    // the range is {1, 2}.
    TextRange range{end - std::min(end, units), std::min(end, units)};
    auto d = delegate();
    if (auto q = dynamic_cast<TextFieldShouldChangeCharacters*>(d.get()))
        if (!q->textFieldShouldChangeCharacters(me, range, "")) return false;
    // The byte offset lastStart belongs to the text as it was before the delegate was asked, so it
    // is used only if that text was not replaced.
    if (m_utf16Known) {
        m_text.erase(lastStart);
        m_utf16Length = end - range.length;
    } else {  // the delegate set another text meanwhile
        m_text = TextMetrics::replaceUtf16(m_text, range, "");
    }
    sendActionsForControlEvents(EditingChanged);
    textDidChange();
    return true;
}

bool TextField::pressReturn() {
    if (!m_editing) return false;
    auto me = self();
    // Without a delegate that answers, Return is accepted. The result reports that answer and not
    // whether the keyboard went away: with no EditingDidEndOnExit action the field goes on editing
    // and true is returned.
    bool ok = true;
    auto d = delegate();
    if (auto q = dynamic_cast<TextFieldShouldReturn*>(d.get())) ok = q->textFieldShouldReturn(me);
    if (!ok) return false;
    if (hasActionsFor(EditingDidEndOnExit)) {
        sendActionsForControlEvents(EditingDidEndOnExit);
        // The action may already have ended editing, so the flag is checked again.
        if (m_editing) resignFirstResponder();
    }
    return true;
}

bool TextField::clear() {
    auto me = self();
    auto d = delegate();
    if (auto q = dynamic_cast<TextFieldShouldClear*>(d.get()))
        if (!q->textFieldShouldClear(me)) return false;
    // The delegate is asked even when there is nothing to clear, but an empty field then sends no
    // change event.
    if (m_text.empty()) return true;
    setText({});
    sendActionsForControlEvents(EditingChanged);
    textDidChange();
    return true;
}

void TextField::handleTap(Point) {
    if (!isEnabled()) return;
    // An action may drop the last owner of the field, which must outlive the calls below.
    auto keep = shared_from_this();
    sendActionsForControlEvents(TouchDown);
    // The result is not checked: TouchUpInside goes out even if the delegate refuses editing.
    becomeFirstResponder();
    sendActionsForControlEvents(TouchUpInside);
}

void TextField::layoutSubviews() {
    auto shows = [&](TextFieldViewMode m) {
        switch (m) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return m_editing;
        case TextFieldViewMode::UnlessEditing: return !m_editing;
        }
        return false;
    };
    Rect b = bounds();
    if (m_leftView) {
        Rect f = m_leftView->frame();
        // Side views keep their own size, sit flush with the edge and are centred vertically. In a
        // 100 by 30 field, a right view of 20 by 20 lands at (80, 5).
        m_leftView->setFrame(Rect(b.x(), b.midY() - f.height() / 2, f.width(), f.height()));
        m_leftView->setHidden(!shows(m_leftViewMode));
    }
    if (m_rightView) {
        Rect f = m_rightView->frame();
        m_rightView->setFrame(Rect(b.maxX() - f.width(), b.midY() - f.height() / 2, f.width(), f.height()));
        m_rightView->setHidden(!shows(m_rightViewMode));
    }
}

Size TextField::sizeThatFits(Size size) const {
    Size t = TextMetrics::measure(m_text.empty() ? m_placeholder : m_text, m_font, {}, LineBreakMode::Clip, 1);
    // A positive offered width is taken as it is; otherwise the words' own width is used. The
    // height is at least one line, even with no text and no placeholder.
    return {size.width > 0 ? size.width : t.width, std::max(t.height, TextMetrics::lineHeight(m_font))};
}

std::string TextField::dumpText() const {
    if (m_text.empty()) return m_placeholder;
    if (m_secure) {
        // one dot per character a person typed; the text itself never shows
        std::string dots;
        // Counted in code points, so a character that takes two UTF-16 units still gives one dot.
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(m_text);
        for (int32_t n = u.countChar32(); n > 0; --n) dots += "\u25CF";
        return dots;
    }
    return m_text;
}

namespace {
bool fieldSideViewShown(const std::shared_ptr<View>& v, TextFieldViewMode mode, bool editing) {
    // Checks the hidden flag as well as the mode, so a view hidden by other code takes no room
    // from the text either.
    if (!v || v->isHidden()) return false;
    switch (mode) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing;
    case TextFieldViewMode::UnlessEditing: return !editing;
    case TextFieldViewMode::Never: return false;
    }
    return false;
}
}  // namespace

void TextField::paint(GraphicsContext& ctx) {
    TextField& field = *this;
    Rect b = field.bounds();
    switch (field.borderStyle()) {
    case TextBorderStyle::RoundedRect:
        ctx.saveState();
        ctx.setFillColor(Color::white());
        ctx.setStrokeColor(Color::white(0.8));
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.addRoundedRect(b.inset(0.5, 0.5), 5);
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(b.inset(0.5, 0.5), 5);
        ctx.strokePath();
        ctx.restoreState();
        break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        if (field.background()) paint::imageIn(ctx, field.background(), b);
        ctx.saveState();
        ctx.setStrokeColor(field.borderStyle() == TextBorderStyle::Line ? Color::black() : Color::white(0.6));
        ctx.setLineWidth(1);
        ctx.strokeRect(b.inset(0.5, 0.5));
        ctx.restoreState();
        break;
    case TextBorderStyle::None:
        if (field.background()) paint::imageIn(ctx, field.background(), b);
        break;
    }
    bool editing = field.isFirstResponder();
    const Rect textRect = textBox();
    std::string shown = drawnWords();
    // Chosen by the real text, not by the words shown, since those may be the placeholder.
    Color color = field.text().empty() ? paint::kPlaceholderText : field.textColor();
    ctx.saveState();
    ctx.clipToRect(textRect);
    paint::textCentred(ctx, shown, textRect, field.font(), color, field.textAlignment(), LineBreakMode::Clip, 1);
    if (editing) {
        // the caret after the text
        double w = field.text().empty() ? 0 : TextMetrics::measure(shown, field.font(), {0, 0}).width;
        // The caret is 2 wide and stays inside the box. With an empty text w is 0, so it stands
        // before the placeholder. For a box from 0 to 100 and text 40 wide, it is at 40 when
        // left-aligned, at 50 + 20 = 70 when centred, and at 98 when right-aligned.
        double cx = textRect.x() + std::min(w, textRect.width() - 2);
        if (field.textAlignment() == TextAlignment::Center) cx = textRect.midX() + std::min(w, textRect.width()) / 2;
        if (field.textAlignment() == TextAlignment::Right) cx = textRect.maxX() - 2;
        double lh = TextMetrics::lineHeight(field.font());
        // Two points shorter than the line at each end: a line height of 20 gives a caret 16 tall,
        // still centred.
        paint::fill(ctx, Rect(cx, textRect.midY() - lh / 2 + 2, 2, lh - 4), paint::kTint);
    }
    ctx.restoreState();
}

Rect TextField::textBox() const {
    const Rect b = bounds();
    const bool editing = isFirstResponder();
    double pad = borderStyle() == TextBorderStyle::RoundedRect ? 7 : 2;
    double x0 = b.minX() + pad, x1 = b.maxX() - pad;
    // A visible side view replaces the border padding. In a rounded field 200 wide the text runs
    // from 7 to 193; a left view ending at 20 moves the start to 22. The frames are those
    // layoutSubviews last set.
    if (fieldSideViewShown(leftView(), leftViewMode(), editing)) x0 = leftView()->frame().maxX() + 2;
    if (fieldSideViewShown(rightView(), rightViewMode(), editing)) x1 = rightView()->frame().minX() - 2;
    // Side views that meet or overlap leave a box of zero width, not a negative one.
    return Rect(x0, b.minY(), std::max(0.0, x1 - x0), b.height());
}

std::string TextField::drawnWords() const {
    if (m_text.empty()) return m_placeholder;
    if (!m_secure) return m_text;
    // Never the secret itself: one dot per character.
    std::string dots;
    for (size_t i = 0, n = TextMetrics::utf16Length(m_text); i < n; ++i) dots += "\u2022";
    return dots;
}

std::optional<Rect> TextField::titleRect() const {
    const std::string shown = drawnWords();
    if (shown.empty()) return std::nullopt;
    const Rect box = textBox();
    const Rect r = paint::textRectCentred(shown, box, m_font, textAlignment(), LineBreakMode::Clip, 1, {});
    // the field clips its text to the box
    return r.intersection(box);
}

std::string TextField::seenWords() const {
    const std::string words = drawnWords();
    // What is returned when everything fits; the drawn words serve only to work out how much is
    // visible.
    const std::string listed = m_text.empty() ? m_placeholder : dumpText();
    if (words.empty()) return listed;
    // The field clips its one line to its text box: what runs past it is not read, as a person
    // sees it cut there.
    const Rect box = textBox();
    const double h = TextMetrics::layout(words, m_font, box.size, LineBreakMode::Clip, 1, textAlignment()).size.height;
    const Rect drawnIn(box.x(), box.y() + (box.height() - h) / 2, box.width(), h);
    DrawnText drawn = layOutAsDrawn(words, m_font, drawnIn, textAlignment(), LineBreakMode::Clip, 1);
    // An empty clip is replaced by the box, because intersecting with it would leave nothing to
    // read.
    drawn.clip = drawn.clip.isEmpty() ? box : drawn.clip.intersection(box);
    const ReadText read = readDrawnText(drawn, [](const Rect&) { return 1.0; });
    if (read.whole) return listed;
    if (!m_secure || m_text.empty()) return read.text;
    // a secret is listed as its dots, one a character
    std::string dots;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(read.text);
    // Walks by code point and turns each drawn dot into the dot that dumpText uses; any other
    // character, such as the mark for cut text, becomes an ellipsis.
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) dots += u.char32At(i) == 0x2022 ? "\u25CF" : "\u2026";
    return dots;
}

std::string TextField::screenLine() const {
    // Parentheses set a placeholder apart from typed text: {(Name)} for an empty field, {Ann} for
    // a filled one.
    return withState(m_text.empty() ? "{(" + seenWords() + ")}" : "{" + seenWords() + "}");
}

std::string TextField::shownText() const { return m_text.empty() ? m_placeholder : m_text; }

bool TextField::isCalled(const std::string& text, bool contains) const {
    // The placeholder still matches after text has been entered, so a field can be found by
    // either.
    return saysText(m_text, text, contains) || saysText(m_placeholder, text, contains);
}

}  // namespace platform
