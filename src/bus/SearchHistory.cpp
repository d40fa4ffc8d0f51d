/*
 * Keeps a history of searched texts in memory and mirrors it to a Documents file. Writers build a
 * new list and swap the pointer in publish(); snapshot() copies that pointer under the mutex, so
 * matches() walks its list without holding the lock. load() belongs before the first add(),
 * because add() writes out the whole list in memory and would replace the stored one.
 */
#include "bus/SearchHistory.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "ui/ListFile.h"

namespace qy {

using platform::Value;

SearchHistory::SearchHistory(std::string fileName)
    : m_fileName(std::move(fileName)), m_list(std::make_shared<const List>()) {}

void SearchHistory::load() {
    // Documents array files read and write the same way as the read-notices list.
    Value stored = ListFile::readList(m_fileName);
    auto list = std::make_shared<List>();
    for (const auto& item : stored.items())
        if (item.isText()) list->push_back(item.text());
    publish(std::move(list));
}

bool SearchHistory::save() const {
    auto list = snapshot();
    Value out = Value::array();
    for (const auto& s : *list) out.append(Value(s));
    return ListFile::writeList(m_fileName, out);
}

bool SearchHistory::add(const std::string& text) {
    auto current = snapshot();
    for (const auto& s : *current)
        if (s == text) return false;
    // Copy, append, publish is not one locked step: two threads adding at once could copy the same
    // list and lose a text, hence the main loop rule.
    auto next = std::make_shared<List>(*current);
    next->push_back(text);
    publish(std::move(next));
    if (!save()) platform::Log::debug("bus", "history not saved: " + m_fileName);
    return true;
}

std::shared_ptr<const SearchHistory::List> SearchHistory::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_list;
}

void SearchHistory::publish(std::shared_ptr<const List> list) {
    std::lock_guard lock(m_mutex);
    m_list = std::move(list);
}

std::string SearchHistory::termFor(const std::string& typed) {
    std::string upper;
    // The root locale gives the same capitals whatever the device's language: "k 12" becomes
    // "K12".
    icu::UnicodeString::fromUTF8(typed).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
    // only the plain space goes; other white space stays part of the term
    std::erase(upper, ' ');
    return upper;
}

SearchHistory::List SearchHistory::matches(const std::string& typed) const {
    platform::Log::debug("bus", "search " + typed);
    const std::string term = termFor(typed);
    auto list = snapshot();
    if (term.empty()) return *list;
    List out;
    // Walked backwards for newest first: with "K1", "K12" stored, "k1" answers "K12", "K1".
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (it->find(term) != std::string::npos) out.push_back(*it);
    return out;
}

}  // namespace qy
