/*
 * Builds views and pages from class names through two tables of factories, one for views and one
 * for view controllers. The constructor fills both with the platform's classes when the shared
 * registry is first asked for; later registrations add entries or replace them. Lookups run the
 * stored factory, so each successful create call makes a new object, and an unknown name gives an
 * empty pointer. A separate set remembers which page names came in through registration.
 */
#include "platform/view/ClassRegistry.h"

#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/AlertView.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/PageControl.h"
#include "platform/view/PickerView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Stepper.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBar.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"
#include "platform/view/Toolbar.h"
#include "platform/view/ViewController.h"
#include "platform/view/WebView.h"

namespace platform {

namespace {
// T must derive from View and be constructible without arguments; otherwise the registration does
// not compile.
template <class T>
ClassRegistry::ViewFactory viewOf() {
    return [] { return std::static_pointer_cast<View>(std::make_shared<T>()); };
}
template <class T>
ClassRegistry::ControllerFactory controllerOf() {
    return [](const std::string& nib) {
        auto vc = std::make_shared<T>();
        // An empty name is not passed on, so whatever nib name T's constructor chose stays in
        // force.
        if (!nib.empty()) vc->setNibName(nib);
        return std::static_pointer_cast<ViewController>(vc);
    };
}
}  // namespace

ClassRegistry& ClassRegistry::shared() {
    // Built on the first call, so a registration that runs during static initialisation finds a
    // ready registry, whichever .cpp file is initialised first. A namespace-scope object would not
    // promise that.
    static ClassRegistry registry;
    return registry;
}

ClassRegistry::ClassRegistry() {
    // The platform's own classes, by the names interface files use.
    m_views["UIView"] = viewOf<View>();
    m_views["UILabel"] = viewOf<Label>();
    m_views["UIButton"] = viewOf<Button>();
    m_views["UIImageView"] = viewOf<ImageView>();
    m_views["UITextField"] = viewOf<TextField>();
    m_views["AutocompleteTextField"] = viewOf<AutocompleteTextField>();
    m_views["UITextView"] = viewOf<TextView>();
    m_views["UISwitch"] = viewOf<Switch>();
    m_views["UISegmentedControl"] = viewOf<SegmentedControl>();
    m_views["UIStepper"] = viewOf<Stepper>();
    m_views["UIActivityIndicatorView"] = viewOf<ActivityIndicatorView>();
    m_views["UIPageControl"] = viewOf<PageControl>();
    m_views["UIPickerView"] = viewOf<PickerView>();
    m_views["UIToolbar"] = viewOf<Toolbar>();
    m_views["UIScrollView"] = viewOf<ScrollView>();
    m_views["UITableView"] = viewOf<TableView>();
    m_views["UITableViewCell"] = viewOf<TableViewCell>();
    m_views["UIWebView"] = viewOf<WebView>();
    m_views["UINavigationBar"] = viewOf<NavigationBar>();
    m_views["UITabBar"] = viewOf<TabBar>();
    // Written straight into the map, not through registerViewController, which would also list
    // these as the app's pages.
    m_controllers["UIViewController"] = controllerOf<ViewController>();
    m_controllers["UINavigationController"] = controllerOf<NavigationController>();
    m_controllers["UITabBarController"] = controllerOf<TabBarController>();
}

bool ClassRegistry::registerView(const std::string& name, ViewFactory factory) {
    // An empty factory is refused here because calling an empty std::function later, in
    // createView, would throw.
    if (name.empty() || !factory) return false;
    // Assignment replaces: registering "UILabel" again makes later createView("UILabel") calls use
    // the new factory.
    m_views[name] = std::move(factory);
    return true;
}

bool ClassRegistry::registerViewController(const std::string& name, ControllerFactory factory) {
    if (name.empty() || !factory) return false;
    m_controllers[name] = std::move(factory);
    // A set, so a page registered twice is still listed once.
    m_appControllers.insert(name);
    return true;
}

bool ClassRegistry::hasClass(const std::string& name) const {
    return m_views.count(name) > 0 || m_controllers.count(name) > 0;
}

std::vector<std::string> ClassRegistry::viewClassNames() const {
    std::vector<std::string> out;
    // Map iteration goes in key order, which is what makes the result sorted.
    for (const auto& [name, factory] : m_views) out.push_back(name);
    return out;
}

std::vector<std::string> ClassRegistry::controllerClassNames() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : m_controllers) out.push_back(name);
    return out;
}

std::vector<std::string> ClassRegistry::appControllerClassNames() const {
    return {m_appControllers.begin(), m_appControllers.end()};
}

std::shared_ptr<View> ClassRegistry::createView(const std::string& name) const {
    auto it = m_views.find(name);
    return it == m_views.end() ? nullptr : it->second();
}

std::shared_ptr<ViewController> ClassRegistry::createViewController(const std::string& name, const std::string& nibName) const {
    auto it = m_controllers.find(name);
    return it == m_controllers.end() ? nullptr : it->second(nibName);
}

InterfaceObject ClassRegistry::create(const std::string& name, const std::string& nibName) const {
    InterfaceObject o;
    // Pages are tried first: a name in both tables gives a controller and leaves view empty.
    // nibName plays no part when a view is made.
    if (auto vc = createViewController(name, nibName)) o.controller = vc;
    else o.view = createView(name);
    return o;
}

}  // namespace platform
