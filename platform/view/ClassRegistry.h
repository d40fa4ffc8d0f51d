#pragma once
// Classes by name: pages and views that interface files and the page loader create from a
// class name. A name that names no class gives none.
//
// Registering from an app .cpp file:
//     QY_REGISTER_VIEW_CONTROLLER(LoginViewController)
//     QY_REGISTER_VIEW(RunPathCell)
// Each macro registers the class at static initialisation. The app library is linked whole
// (src/CMakeLists.txt), so a registration is never dropped and no list of classes exists
// to fall out of step with the classes.
// The platform's own classes ("UIView", "UILabel", "UINavigationController", ...) are always
// known.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class View;
class ViewController;

// A top-level object of an interface file or of the registry: a view or a page.
struct InterfaceObject {
    std::shared_ptr<View> view;
    std::shared_ptr<ViewController> controller;
    explicit operator bool() const { return view || controller; }
};

class ClassRegistry {
public:
    using ViewFactory = std::function<std::shared_ptr<View>()>;
    // nibName: the interface file the page should load (may be empty).
    using ControllerFactory = std::function<std::shared_ptr<ViewController>(const std::string& nibName)>;

    static ClassRegistry& shared();

    bool registerView(const std::string& name, ViewFactory factory);
    bool registerViewController(const std::string& name, ControllerFactory factory);
    bool hasClass(const std::string& name) const;
    // Registered names (the platform's own classes included), sorted.
    std::vector<std::string> viewClassNames() const;
    std::vector<std::string> controllerClassNames() const;
    // Only the pages registered by the app (QY_REGISTER_VIEW_CONTROLLER), sorted.
    std::vector<std::string> appControllerClassNames() const;

    std::shared_ptr<View> createView(const std::string& name) const;
    std::shared_ptr<ViewController> createViewController(const std::string& name, const std::string& nibName = {}) const;
    // Either kind; empty for an unknown name.
    InterfaceObject create(const std::string& name, const std::string& nibName = {}) const;

private:
    ClassRegistry();
    std::map<std::string, ViewFactory> m_views;
    std::map<std::string, ControllerFactory> m_controllers;
    std::set<std::string> m_appControllers;
};

}  // namespace platform

#define QY_REGISTER_VIEW(Class)                                                                          \
    namespace {                                                                                          \
    [[maybe_unused]] const bool qyRegistered_##Class = ::platform::ClassRegistry::shared().registerView( \
        #Class, [] { return std::static_pointer_cast<::platform::View>(std::make_shared<Class>()); });   \
    }

#define QY_REGISTER_VIEW_CONTROLLER(Class)                                                                          \
    namespace {                                                                                                     \
    [[maybe_unused]] const bool qyRegistered_##Class = ::platform::ClassRegistry::shared().registerViewController(  \
        #Class, [](const std::string& nib) {                                                                        \
            auto vc = std::make_shared<Class>();                                                                    \
            if (!nib.empty()) vc->setNibName(nib);                                                                  \
            return std::static_pointer_cast<::platform::ViewController>(vc);                                        \
        });                                                                                                         \
    }
