#pragma once
// Hands arbitrary replies to every registered page that receives service replies, at the
// address of every action the app sends: the fuzz target of page reply handlers and its
// coverage test share it. A new page is covered by being registered.
//
// The app runs launched and past its splash, on the virtual clock, with every address aimed
// at a closed loopback port (nothing leaves the machine; what the pages send fails quietly).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qy::testing {

class PageReplies {
public:
    // Makes a temporary home and launches the app.
    PageReplies();
    ~PageReplies();
    PageReplies(const PageReplies&) = delete;
    PageReplies& operator=(const PageReplies&) = delete;

    // Every "module/action" the app sends ("check_update.jsp" for the one under the root).
    static const std::vector<std::string>& actions();
    // The service address of an action, as the app forms it.
    static std::string addressOf(const std::string& action);

    // Page classes that take service replies (made once, loaded).
    const std::vector<std::string>& pageClasses() const { return m_classNames; }

    // One input: the action byte picks the address, the mode byte how the reply arrives
    // (bit 0: a transport failure instead; bit 1: through a fresh page instead of the kept
    // one), the rest is the reply. Every page gets it.
    void handOne(const uint8_t* data, size_t size);
    // The reply at every address (or at those given), to every page, both ways.
    void sweep(std::string_view reply);
    void sweep(std::string_view reply, const std::vector<std::string>& actions);

    // Replies handed per page class so far.
    const std::map<std::string, size_t>& counts() const { return m_counts; }

private:
    void relaunch();
    void deliver(size_t page, const std::string& address, bool failure, bool fresh, std::string_view reply);
    void settle();

    std::string m_home;
    std::vector<std::string> m_classNames;
    std::vector<std::shared_ptr<void>> m_pages;  // kept instances, one per class
    std::map<std::string, size_t> m_counts;
    size_t m_inputs = 0;
};

}  // namespace qy::testing
