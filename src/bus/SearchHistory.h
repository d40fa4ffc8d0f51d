#pragma once
// One search history of the bus search page: the texts searched, oldest first, each once,
// kept in an array property list in Documents ("linename.out", "stationname.out").
//
// The suggestion fields read it on their fetch queue while the main loop appends to it, so
// the list is never changed in place: an append makes a new list and publishes it, and a
// reader takes the list published at that moment (readers share it, nobody changes it).
// Each append is written to the file at once, so quitting while the page is shown loses
// nothing.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qy {

class SearchHistory {
public:
    using List = std::vector<std::string>;

    explicit SearchHistory(std::string fileName);

    const std::string& fileName() const { return m_fileName; }
    // Reads the file again (a missing or unreadable one is an empty history).
    void load();
    // Saves the list as it stands (written off the main loop); false when the save is refused.
    bool save() const;
    // Appends the text unless an equal one is already kept, and writes the file. Answers
    // whether it was appended. Main loop.
    bool add(const std::string& text);

    // The list now (any thread).
    std::shared_ptr<const List> snapshot() const;
    // Suggestions for a typed text (any thread): the typed text in upper case without ASCII
    // spaces is the term; an empty term answers the whole history, oldest first; otherwise
    // the entries that hold the term (case-sensitive), newest first. Always a list of its own.
    List matches(const std::string& typed) const;
    static std::string termFor(const std::string& typed);

private:
    void publish(std::shared_ptr<const List> list);

    std::string m_fileName;
    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list;
};

}  // namespace qy
