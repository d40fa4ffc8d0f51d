#pragma once
// Typed outlets and actions. A page or cell states once, in one table, which views of its
// interface file it keeps (outlet name -> member) and which selectors it answers
// (selector -> method). The member's type is checked against the view at bind time, and
// an action holds its owner weakly, so a control that outlives its page does nothing.
//
// In the class (after the opening brace):
//     QY_CLASS(JxLoginViewController, BaseViewController)
// In its .cpp:
//     QY_BINDINGS(JxLoginViewController) {
//         return Table()
//             .outlet("userName", &Self::m_userName)      // std::shared_ptr<TextField> m_userName
//             .action("login:", &Self::login);            // void login(const std::shared_ptr<View>&)
//     }
//     QY_REGISTER_VIEW_CONTROLLER(JxLoginViewController)   // or QY_REGISTER_VIEW for cells
//
// QY_CLASS gives the class its name (className()) and binding hooks that read the table
// first and then ask Base. For a cell or view that loads its own file, Base is
// platform::InterfaceOwner. A class with nothing to bind writes `return Table();`. A plain
// view that owns no file writes QY_VIEW_CLASS(Class, Base) instead and has no table.
//
// A binding mistake (an outlet or selector the owner lacks, a view of the wrong type, a
// class name the registry does not know) is logged; tests install a handler that fails
// the test instead.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/view/InterfaceOwner.h"
#include "platform/view/View.h"

namespace platform {

using BindingFaultHandler = std::function<void(const std::string& message)>;
// Replaces the handler (an empty one restores logging); returns the one it replaced.
BindingFaultHandler setBindingFaultHandler(BindingFaultHandler handler);
void reportBindingFault(const std::string& message);

template <class Owner>
class BindingTable {
public:
    // An outlet kept in a member of Owner (or of a base of Owner).
    template <class V, class C>
        requires std::is_base_of_v<C, Owner> && std::is_base_of_v<View, V>
    BindingTable outlet(std::string name, std::shared_ptr<V> C::*member) const {
        BindingTable t = *this;
        t.m_outlets.push_back({std::move(name), [member](Owner& owner, const std::shared_ptr<View>& view,
                                                         const std::string& outletName) {
                                   auto typed = std::dynamic_pointer_cast<V>(view);
                                   if (view && !typed) {
                                       reportBindingFault("outlet " + outletName + " of " + owner.className() +
                                                          " is a " + view->className() + ", not the kind of view it keeps");
                                   }
                                   static_cast<C&>(owner).*member = std::move(typed);
                               }});
        return t;
    }
    // An outlet whose view the owner handles itself.
    BindingTable outlet(std::string name, std::function<void(Owner&, const std::shared_ptr<View>&)> bind) const {
        BindingTable t = *this;
        t.m_outlets.push_back({std::move(name), [bind = std::move(bind)](Owner& owner, const std::shared_ptr<View>& view,
                                                                         const std::string&) { bind(owner, view); }});
        return t;
    }

    template <class C>
        requires std::is_base_of_v<C, Owner>
    BindingTable action(std::string selector, void (C::*method)(const std::shared_ptr<View>&)) const {
        BindingTable t = *this;
        t.m_actions.push_back({std::move(selector), [method](Owner& owner, const std::shared_ptr<View>& sender) {
                                   (static_cast<C&>(owner).*method)(sender);
                               }});
        return t;
    }
    // A method that takes its sender as a particular control (none when the sender is not one).
    template <class C, class V>
        requires std::is_base_of_v<C, Owner> && std::is_base_of_v<View, V> && (!std::is_same_v<View, V>)
    BindingTable action(std::string selector, void (C::*method)(const std::shared_ptr<V>&)) const {
        BindingTable t = *this;
        t.m_actions.push_back({std::move(selector), [method](Owner& owner, const std::shared_ptr<View>& sender) {
                                   (static_cast<C&>(owner).*method)(std::dynamic_pointer_cast<V>(sender));
                               }});
        return t;
    }
    template <class C>
        requires std::is_base_of_v<C, Owner>
    BindingTable action(std::string selector, void (C::*method)()) const {
        BindingTable t = *this;
        t.m_actions.push_back({std::move(selector), [method](Owner& owner, const std::shared_ptr<View>&) {
                                   (static_cast<C&>(owner).*method)();
                               }});
        return t;
    }

    // True when the table names the outlet (a view of the wrong type is reported and
    // leaves the member empty).
    bool bindOutlet(Owner& owner, const std::string& name, const std::shared_ptr<View>& view) const {
        for (const auto& o : m_outlets) {
            if (o.name == name) {
                o.bind(owner, view, name);
                return true;
            }
        }
        return false;
    }

    // The action for a selector, holding the owner weakly; none when the table lacks it.
    InterfaceAction actionForSelector(Owner& owner, const std::string& selector) const {
        for (const auto& a : m_actions) {
            if (a.selector != selector) continue;
            auto weak = owner.weak_from_this();
            return [weak, run = a.run](const std::shared_ptr<View>& sender) {
                auto strong = weak.lock();
                if (auto* self = dynamic_cast<Owner*>(strong.get())) run(*self, sender);
            };
        }
        return {};
    }

    std::vector<std::string> outletNames() const {
        std::vector<std::string> out;
        for (const auto& o : m_outlets) out.push_back(o.name);
        return out;
    }
    std::vector<std::string> selectors() const {
        std::vector<std::string> out;
        for (const auto& a : m_actions) out.push_back(a.selector);
        return out;
    }

private:
    struct Outlet {
        std::string name;
        std::function<void(Owner&, const std::shared_ptr<View>&, const std::string&)> bind;
    };
    struct Action {
        std::string selector;
        std::function<void(Owner&, const std::shared_ptr<View>&)> run;
    };
    std::vector<Outlet> m_outlets;
    std::vector<Action> m_actions;
};

}  // namespace platform

#define QY_CLASS(Class, Base)                                                                                \
public:                                                                                                      \
    using Self = Class;                                                                                      \
    using Table = ::platform::BindingTable<Class>;                                                           \
    static constexpr const char* staticClassName() { return #Class; }                                       \
    std::string className() const override { return #Class; }                                               \
    static const Table& bindingTable();                                                                      \
    static Table buildBindings();                                                                            \
    bool bindOutlet(const std::string& qyName, const std::shared_ptr<::platform::View>& qyView) override {   \
        return bindingTable().bindOutlet(*this, qyName, qyView) || Base::bindOutlet(qyName, qyView);         \
    }                                                                                                        \
    ::platform::InterfaceAction actionForSelector(const std::string& qySelector) override {                  \
        if (auto qyAction = bindingTable().actionForSelector(*this, qySelector)) return qyAction;            \
        return Base::actionForSelector(qySelector);                                                          \
    }                                                                                                        \
                                                                                                             \
private:

// For a view class that owns no interface file and binds nothing (a custom bar, an image
// view): its name, in the same one place.
#define QY_VIEW_CLASS(Class, Base)                                          \
public:                                                                     \
    using Self = Class;                                                     \
    static constexpr const char* staticClassName() { return #Class; }      \
    std::string className() const override { return #Class; }              \
                                                                            \
private:

// Defines the class's table: the body returns a Table (Self and Table are in scope, and
// so are the class's private members).
#define QY_BINDINGS(Class)                                 \
    const Class::Table& Class::bindingTable() {            \
        static const Table table = buildBindings();        \
        return table;                                      \
    }                                                      \
    Class::Table Class::buildBindings()
