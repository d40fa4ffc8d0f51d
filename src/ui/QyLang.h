#pragma once
// The page loader: makes a page from its class name and interface file, preferring the
// file's "Retina" variant on tall screens of scale 2.

#include <memory>
#include <string>

#include "platform/view/ClassRegistry.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"

namespace qy {

class QyLang {
public:
    // Scale (cut to a whole number) equals 2; a scale-3 screen does not count.
    static bool isRetinaDisplay();
    // The interface file to use for nib: its "Retina" variant when the screen qualifies and
    // the bundle has one.
    static std::string chooseNib(const std::string& nib);
    // A new page of class className over the chosen file; none for an unknown class.
    static std::shared_ptr<platform::ViewController> loadNib(const std::string& nib, const std::string& className);
    // A new page of className over the file named like it.
    static std::shared_ptr<platform::ViewController> loadNib(const std::string& className) {
        return loadNib(className, className);
    }
    // The first top-level object of the chosen file.
    static platform::InterfaceObject loadNibView(const std::string& nib);
    // Height becomes screen height − baseHeight + height; position and width stay.
    static void fitView(const std::shared_ptr<platform::View>& view, double baseHeight);
};

}  // namespace qy
