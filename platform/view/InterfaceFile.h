#pragma once
// Interface files: JSON descriptions of view trees in the bundle (resources/ui/<Name>.json).
//
//   { "objects": [ <object>, ... ] }        (a file may also hold a single object)
//   object: "class" (registry name), "frame" [x, y, w, h], "autoresizingMask" (a number or a
//   list of "flexibleLeftMargin", "flexibleWidth", "flexibleRightMargin", "flexibleTopMargin",
//   "flexibleHeight", "flexibleBottomMargin"), "tag", "hidden", "alpha", "userInteractionEnabled",
//   "clipsToBounds", "backgroundColor", "contentMode", "text", "title", "placeholder", "image",
//   "backgroundImage", "highlightedImage", "selectedImage", "font" {"size", "bold"},
//   "textColor", "textAlignment" ("left", "center", "right"), "numberOfLines", "secure",
//   "enabled", "selected", "cornerRadius", "borderWidth", "borderColor",
//   "outlet" (bound on the owner), "actions" [{"event", "selector"}], "subviews" [...].
//   Pages: "class" names a page class; "nibName"; a navigation controller takes
//   "navigationBar" (an object whose class may be the app's bar) and "viewControllers".
//   Colours: "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..255 (alpha 0..1), or a
//   name ("white", "black", "clear", "red", "gray", "lightGray", "darkGray", ...).
//
// Outlets and actions bind to the owner passed to load(); with no owner they bind to the
// top-level object when it is itself an owner (a cell that loads its own file).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/view/ClassRegistry.h"
#include "platform/geometry/Geometry.h"

namespace platform {

class InterfaceOwner;

class InterfaceFile {
public:
    // Whether the bundle has an interface file of this name.
    static bool exists(const std::string& name);
    static std::string pathFor(const std::string& name);

    // The top-level objects of the file, bound to owner; empty for a missing or unreadable file.
    static std::vector<InterfaceObject> load(const std::string& name, InterfaceOwner* owner);
    static InterfaceObject firstTopLevelObject(const std::string& name, InterfaceOwner* owner = nullptr);
    // From JSON text already read (tests, embedded files).
    static std::vector<InterfaceObject> loadFromValue(const Value& root, InterfaceOwner* owner);

    // Every font (size, weight, family) the bundle's interface files name, each once, so they
    // can be loaded before a page needs them. Reads the files' text only. Any thread.
    static std::vector<Font> fontsInBundle();

    // One object of a file (and its subtree), for nested use.
    static InterfaceObject build(const Value& object, InterfaceOwner* owner);
    static bool parseColor(const Value& v, Color& out);
    static unsigned parseAutoresizing(const Value& v);
};

}  // namespace platform
