/*
 * Keeps an editable text, its measured height and its editing state in step, and tells a delegate
 * about each stage. A tap on an editable view leads to becomeFirstResponder, which sets m_editing
 * once the delegate and the base class agree. insertText and deleteBackward both go through
 * change, which refuses unless m_editing is set. Every route that alters the text measures the
 * content again, so the scrollable area follows it.
 */
#include "platform/view/TextView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"
#include "platform/geometry/TextMetrics.h"

#include <unicode/unistr.h>

namespace platform {

TextView::TextView() = default;

TextView::TextView(Rect frame) : ScrollView(frame) {}

std::shared_ptr<TextView> TextView::self() { return std::static_pointer_cast<TextView>(shared_from_this()); }

void TextView::setText(std::string t) {
    m_text = std::move(t);
    updateContentSize();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
    m_textDelegate = d;
    // The locked pointer converts to the scroll interface; if d has already expired, the base
    // class receives an empty pointer.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::updateContentSize() {
    // Leaves 16 units for padding on each axis: with bounds 320 wide the text wraps at 304, and a
    // measured height of 40 gives a content height of 56.
    Size s = TextMetrics::measure(m_text, m_font, {bounds().width() - 16, 0}, LineBreakMode::WordWrap, 0);
    setContentSize({bounds().width(), s.height + 16});
}

bool TextView::becomeFirstResponder() {
    // Already editing and holding the focus, so the delegate is not asked a second time.
    if (m_editing && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto me = self();
    auto d = textDelegate();
    // With no delegate the cast yields null, which counts as consent.
    if (auto q = dynamic_cast<TextViewShouldBeginEditing*>(d.get()))
        if (!q->textViewShouldBeginEditing(me)) return false;
    if (!View::becomeFirstResponder()) return false;
    m_editing = true;
    // Fetched again because the calls above may have replaced the delegate.
    d = textDelegate();
    if (auto q = dynamic_cast<TextViewDidBeginEditing*>(d.get())) q->textViewDidBeginEditing(me);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!m_editing) return View::resignFirstResponder();
    auto me = self();
    auto d = textDelegate();
    if (auto q = dynamic_cast<TextViewShouldEndEditing*>(d.get()))
        if (!q->textViewShouldEndEditing(me)) return false;
    // The focus goes first and m_editing second, so the delegate's end callback sees a view that
    // has finished editing.
    View::resignFirstResponder();
    m_editing = false;
    d = textDelegate();
    if (auto q = dynamic_cast<TextViewDidEndEditing*>(d.get())) q->textViewDidEndEditing(me);
    return true;
}

// Skips the should-end question but still reports the end if editing was under way.
// View::endEditing falls back to this after a refusal.
void TextView::forceResignFirstResponder() {
    View::forceResignFirstResponder();
    if (!m_editing) return;
    m_editing = false;
    auto d = textDelegate();
    if (auto q = dynamic_cast<TextViewDidEndEditing*>(d.get())) q->textViewDidEndEditing(self());
}

bool TextView::change(TextRange range, const std::string& replacement) {
    if (!m_editing) return false;
    auto me = self();
    auto d = textDelegate();
    if (auto q = dynamic_cast<TextViewShouldChangeText*>(d.get()))
        if (!q->textViewShouldChangeText(me, range, replacement)) return false;
    // The range counts UTF-16 units, while m_text holds UTF-8, so it must not be used as a byte
    // offset.
    m_text = TextMetrics::replaceUtf16(m_text, range, replacement);
    updateContentSize();
    d = textDelegate();
    if (auto q = dynamic_cast<TextViewDidChange*>(d.get())) q->textViewDidChange(me);
    return true;
}

bool TextView::insertText(const std::string& text) {
    return change({TextMetrics::utf16Length(m_text), 0}, text);
}

bool TextView::deleteBackward() {
    if (m_text.empty()) return false;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(m_text);
    int32_t end = u.length();
    // Steps back one code point, so a surrogate pair goes as a whole: "a" plus one such pair has
    // length 3, start becomes 1 and the range is {1, 2}.
    int32_t start = u.moveIndex32(end, -1);
    return change({size_t(start), size_t(end - start)}, "");
}

void TextView::handleTap(Point) {
    if (m_editable) becomeFirstResponder();
}

void TextView::paint(GraphicsContext& ctx) {
    TextView& tv = *this;
    if (tv.text().empty()) return;
    Rect b = tv.bounds();
    // The text sits in the content, which scrolls with the bounds' origin.
    Size content = tv.contentSize();
    double w = b.width() - 10;
    // The taller of content and view is used: content 56 in a view 100 high gives 84. The floor of
    // 1 below keeps the rectangle from collapsing in a very low view.
    double h = std::max(content.height, b.height()) - 16;
    ctx.drawText(tv.text(), Rect(5, 8, w, std::max(h, 1.0)), tv.font(), tv.textColor(), tv.textAlignment(),
                 LineBreakMode::WordWrap, 0);
}

}  // namespace platform
