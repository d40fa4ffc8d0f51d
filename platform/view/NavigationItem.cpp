/*
 * Holds what one page offers to the navigation bar. Each setter stores its value and then calls
 * changed(), so the listener, which the bar sets to its rebuild, sees the new state; without a
 * listener the value is just stored.
 */
#include "platform/view/NavigationItem.h"

#include "platform/view/BarButtonItem.h"

namespace platform {

void NavigationItem::setTitle(std::string title) {
    m_title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    m_titleView = std::move(view);
    changed();
}

// Replaces the whole left list, not only its first entry. Null leaves it empty, which lets the
// automatic back button show again.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool /*animated*/) {
    m_left.clear();
    if (item) m_left.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool /*animated*/) {
    m_right.clear();
    if (item) m_right.push_back(std::move(item));
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool /*animated*/) {
    m_left.clear();
    // Nulls are dropped, so the bar can use each entry without a check.
    for (auto& i : items)
        if (i) m_left.push_back(std::move(i));
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool /*animated*/) {
    m_right.clear();
    for (auto& i : items)
        if (i) m_right.push_back(std::move(i));
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    m_back = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool /*animated*/) {
    m_hidesBack = hides;
    changed();
}

void NavigationItem::setPrompt(std::string prompt) {
    m_prompt = std::move(prompt);
    changed();
}

}  // namespace platform
