#pragma once
// The owner of an interface file (a page, or a cell that loads its own file): outlets and
// actions named in the file are bound through these two hooks, by name.

#include <functional>
#include <memory>
#include <string>

namespace platform {

class View;

// What a control runs for an event; sender is the control (or none for bar items).
using InterfaceAction = std::function<void(const std::shared_ptr<View>& sender)>;

class InterfaceOwner {
public:
    virtual ~InterfaceOwner() = default;
    // Binds the view the file calls `name`. True when the owner has such an outlet.
    virtual bool bindOutlet(const std::string& /*name*/, const std::shared_ptr<View>& /*view*/) { return false; }
    // The action the file names by selector ("login:", "back"); none when the owner has none.
    virtual InterfaceAction actionForSelector(const std::string& /*selector*/) { return {}; }
};

}  // namespace platform
