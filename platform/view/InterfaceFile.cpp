/*
 * Turns JSON descriptions of screens into live views and view controllers. A load by name finds
 * the file, takes its parsed tree from a per-process cache and builds each top-level entry; an
 * entry is tried as a controller first and as a view otherwise, and the builder calls itself for
 * subviews, navigation bars and child controllers. A Binder goes down that recursion with the
 * owner that receives outlets and actions and with the current depth. Most values of the wrong
 * type are skipped, which leaves the object's own default, while unknown classes and events are
 * reported as binding faults and building goes on.
 */
#include "platform/view/InterfaceFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/core/Bundle.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/draw/Image.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"
#include "platform/view/Toolbar.h"
#include "platform/view/ViewController.h"
#include "platform/view/WebView.h"

namespace platform {

namespace {

// Deep files are a sign of a broken or hostile file; stop well before the stack does.
constexpr int kMaxDepth = 64;

// The output is written after all four elements have passed, so a caller's rect is never half
// filled. An array of three, or one with a string in it, returns false and the view keeps its
// frame.
bool readRect(const Value& v, Rect& out) {
    if (!v.isArray() || v.count() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!v[i].isNumber()) return false;
    out = Rect(v[size_t(0)].doubleValue(), v[size_t(1)].doubleValue(), v[size_t(2)].doubleValue(), v[size_t(3)].doubleValue());
    return true;
}

bool readSize(const Value& v, Size& out) {
    if (!v.isArray() || v.count() != 2 || !v[size_t(0)].isNumber() || !v[size_t(1)].isNumber()) return false;
    out = Size{v[size_t(0)].doubleValue(), v[size_t(1)].doubleValue()};
    return true;
}

// Null means the value is not text or is empty, and callers take that as "leave the property
// alone".
std::shared_ptr<Image> readImage(const Value& v) {
    if (!v.isText() || v.text().empty()) return nullptr;
    // a picture the bundle lacks still shows where it should be, as a labelled placeholder
    if (auto img = Image::named(v.text())) return img;
    return Image::missingNamed(v.text());
}

// Any dictionary counts as a font, even an empty one, which gives the system font at 17. False
// means there was no dictionary, and the caller then sets no font at all.
bool readFont(const Value& v, Font& out) {
    if (!v.isDict()) return false;
    out = Font::system(v["size"].isNumber() ? v["size"].doubleValue() : 17);
    out.bold = v["bold"].boolValue();
    if (v["family"].isText()) out.family = v["family"].text();
    // Checked after the size is read, so 0, -4 and 900 all become 17 while 500 is kept.
    if (out.size <= 0 || out.size > 500) out.size = 17;
    return true;
}

bool readAlignment(const Value& v, TextAlignment& out) {
    if (!v.isText()) return false;
    const std::string& s = v.text();
    if (s == "left") out = TextAlignment::Left;
    else if (s == "center" || s == "centre") out = TextAlignment::Center;
    else if (s == "right") out = TextAlignment::Right;
    else if (s == "justified") out = TextAlignment::Justified;
    else return false;
    return true;
}

// Names must match exactly, case included. 0 is the answer for an unknown name, and bindActions
// relies on it to report the entry.
unsigned readEvent(const std::string& s) {
    static const std::pair<const char*, unsigned> events[] = {
        {"touchDown", TouchDown},           {"touchUpInside", TouchUpInside},
        {"touchUpOutside", TouchUpOutside}, {"touchCancel", TouchCancel},
        {"valueChanged", ValueChanged},     {"editingDidBegin", EditingDidBegin},
        {"editingChanged", EditingChanged}, {"editingDidEnd", EditingDidEnd},
        {"editingDidEndOnExit", EditingDidEndOnExit},
    };
    for (auto& [name, bit] : events)
        if (s == name) return bit;
    return 0;
}

// The caller passes the view's present mode as the fallback, so a misspelt name changes nothing.
ContentMode readContentMode(const std::string& s, ContentMode fallback) {
    static const std::pair<const char*, ContentMode> modes[] = {
        {"scaleToFill", ContentMode::ScaleToFill}, {"scaleAspectFit", ContentMode::ScaleAspectFit},
        {"scaleAspectFill", ContentMode::ScaleAspectFill}, {"center", ContentMode::Center},
        {"top", ContentMode::Top}, {"bottom", ContentMode::Bottom}, {"left", ContentMode::Left},
        {"right", ContentMode::Right}, {"topLeft", ContentMode::TopLeft}, {"topRight", ContentMode::TopRight},
        {"bottomLeft", ContentMode::BottomLeft}, {"bottomRight", ContentMode::BottomRight},
    };
    for (auto& [name, m] : modes)
        if (s == name) return m;
    return fallback;
}

// State shared by one recursive build and passed by reference. The owner is a plain pointer that
// is not owned here: it must stay alive until the build returns, and it may be null, in which case
// no outlet is bound.
struct Binder {
    InterfaceOwner* owner = nullptr;
    // Counts the buildObject calls now open on the path from the top, not the objects built so
    // far.
    int depth = 0;
};

InterfaceObject buildObject(const Value& object, Binder& binder);

// Sets the properties common to all views first, then those of the concrete class. Nearly every
// setter is guarded by a type test, so an absent key leaves what the constructor chose.
void applyViewProperties(const std::shared_ptr<View>& view, const Value& o) {
    Rect r;
    if (readRect(o["frame"], r)) view->setFrame(r);
    // Presence alone decides here. A mask that is neither a number nor an array parses to 0 and is
    // still set, unlike the type-tested properties around it.
    if (o.has("autoresizingMask")) view->setAutoresizingMask(InterfaceFile::parseAutoresizing(o["autoresizingMask"]));
    if (o["tag"].isNumber()) view->setTag(int(o["tag"].intValue()));
    if (o["hidden"].isBool()) view->setHidden(o["hidden"].boolValue());
    if (o["alpha"].isNumber()) view->setAlpha(std::clamp(o["alpha"].doubleValue(), 0.0, 1.0));
    if (o["userInteractionEnabled"].isBool()) view->setUserInteractionEnabled(o["userInteractionEnabled"].boolValue());
    if (o["clipsToBounds"].isBool()) view->setClipsToBounds(o["clipsToBounds"].boolValue());
    if (o["contentMode"].isText()) view->setContentMode(readContentMode(o["contentMode"].text(), view->contentMode()));
    Color c;
    if (InterfaceFile::parseColor(o["backgroundColor"], c)) view->setBackgroundColor(c);
    // Comes after backgroundColor and sets the same property, so the pattern wins when a file
    // gives both.
    if (auto img = readImage(o["backgroundPattern"])) view->setBackgroundColor(Color::patternImage(img));
    if (o["cornerRadius"].isNumber()) view->layer().cornerRadius = o["cornerRadius"].doubleValue();
    if (o["borderWidth"].isNumber()) view->layer().borderWidth = o["borderWidth"].doubleValue();
    if (InterfaceFile::parseColor(o["borderColor"], c)) view->layer().borderColor = c;
    if (o["masksToBounds"].isBool()) view->layer().masksToBounds = o["masksToBounds"].boolValue();

    // Font, text colour and alignment are read once here because several classes below share them.
    // The flags tell a value that was given from a default that must not overwrite the view's own.
    Font font;
    bool hasFont = readFont(o["font"], font);
    Color textColor;
    bool hasTextColor = InterfaceFile::parseColor(o["textColor"], textColor);
    TextAlignment align = TextAlignment::Left;
    bool hasAlign = readAlignment(o["textAlignment"], align);

    if (auto control = std::dynamic_pointer_cast<Control>(view)) {
        if (o["enabled"].isBool()) control->setEnabled(o["enabled"].boolValue());
        if (o["selected"].isBool()) control->setSelected(o["selected"].boolValue());
    }
    // From here to the switch the classes exclude each other and the first match wins. The scroll
    // view, table, web view and navigation bar tests further down stand alone, so a view that
    // matches one of these and one of those gets both sets of properties.
    if (auto label = std::dynamic_pointer_cast<Label>(view)) {
        if (o["text"].isText()) label->setText(o["text"].text());
        if (hasFont) label->setFont(font);
        if (hasTextColor) label->setTextColor(textColor);
        if (hasAlign) label->setTextAlignment(align);
        if (o["numberOfLines"].isNumber()) label->setNumberOfLines(int(o["numberOfLines"].intValue()));
    } else if (auto button = std::dynamic_pointer_cast<Button>(view)) {
        // "title" is preferred and "text" is used when title is not text. An empty title does not
        // fall through to text: it ends up empty, and the button keeps the title it had.
        std::string title = o["title"].isText() ? o["title"].text() : o["text"].isText() ? o["text"].text() : std::string();
        if (!title.empty()) button->setTitle(title);
        if (o["selectedTitle"].isText()) button->setTitle(o["selectedTitle"].text(), StateSelected);
        if (hasTextColor) button->setTitleColor(textColor);
        if (hasFont) button->titleLabel()->setFont(font);
        if (auto img = readImage(o["image"])) button->setImage(img);
        if (auto img = readImage(o["highlightedImage"])) button->setImage(img, StateHighlighted);
        if (auto img = readImage(o["selectedImage"])) button->setImage(img, StateSelected);
        if (auto img = readImage(o["backgroundImage"])) button->setBackgroundImage(img);
        if (auto img = readImage(o["highlightedBackgroundImage"])) button->setBackgroundImage(img, StateHighlighted);
        if (auto img = readImage(o["selectedBackgroundImage"])) button->setBackgroundImage(img, StateSelected);
    } else if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
        if (o["text"].isText()) field->setText(o["text"].text());
        if (o["placeholder"].isText()) field->setPlaceholder(o["placeholder"].text());
        if (o["secure"].isBool()) field->setSecureTextEntry(o["secure"].boolValue());
        if (hasFont) field->setFont(font);
        if (hasTextColor) field->setTextColor(textColor);
        if (hasAlign) field->setTextAlignment(align);
        if (auto img = readImage(o["backgroundImage"])) field->setBackground(img);
        if (o["borderStyle"].isText()) {
            const std::string b = o["borderStyle"].text();  // a copy: the lookup is a temporary
            // An unknown style name sets None rather than keeping the field's present style.
            field->setBorderStyle(b == "line" ? TextBorderStyle::Line : b == "bezel" ? TextBorderStyle::Bezel
                                  : b == "roundedRect" ? TextBorderStyle::RoundedRect : TextBorderStyle::None);
        }
    } else if (auto tv = std::dynamic_pointer_cast<TextView>(view)) {
        if (o["text"].isText()) tv->setText(o["text"].text());
        if (hasFont) tv->setFont(font);
        if (hasTextColor) tv->setTextColor(textColor);
        if (hasAlign) tv->setTextAlignment(align);
        if (o["editable"].isBool()) tv->setEditable(o["editable"].boolValue());
    } else if (auto iv = std::dynamic_pointer_cast<ImageView>(view)) {
        if (auto img = readImage(o["image"])) iv->setImage(img);
        if (auto img = readImage(o["highlightedImage"])) iv->setHighlightedImage(img);
    } else if (auto seg = std::dynamic_pointer_cast<SegmentedControl>(view)) {
        if (o["segments"].isArray()) {
            // The list in the file replaces existing segments. Each new one is inserted at the
            // current count, that is at the end, so file order is kept and entries that are not
            // text leave no gap.
            seg->removeAllSegments();
            for (auto& s : o["segments"].items())
                if (s.isText()) seg->insertSegment(s.text(), seg->numberOfSegments());
        }
        // Set after the segments, because the index counts within the new list: index 2 needs
        // three of them in place first.
        if (o["selectedSegmentIndex"].isNumber()) seg->setSelectedSegmentIndex(int(o["selectedSegmentIndex"].intValue()));
    } else if (auto sw = std::dynamic_pointer_cast<Switch>(view)) {
        if (o["on"].isBool()) sw->setOn(o["on"].boolValue());
    }
    if (auto sv = std::dynamic_pointer_cast<ScrollView>(view)) {
        Size s;
        if (readSize(o["contentSize"], s)) sv->setContentSize(s);
        if (o["pagingEnabled"].isBool()) sv->setPagingEnabled(o["pagingEnabled"].boolValue());
        if (o["scrollEnabled"].isBool()) sv->setScrollEnabled(o["scrollEnabled"].boolValue());
    }
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
        if (o["rowHeight"].isNumber()) table->setRowHeight(o["rowHeight"].doubleValue());
    }
    if (auto web = std::dynamic_pointer_cast<WebView>(view)) {
        if (o["scalesPageToFit"].isBool()) web->setScalesPageToFit(o["scalesPageToFit"].boolValue());
    }
    if (auto bar = std::dynamic_pointer_cast<NavigationBar>(view)) {
        if (hasTextColor) bar->setTitleTextColor(textColor);
        // The colour variable is reused from above. parseColor writes to it when it succeeds, and
        // the setter runs in that case alone, so an earlier colour cannot leak into the bar.
        if (InterfaceFile::parseColor(o["tintColor"], c)) bar->setTintColor(c);
        if (InterfaceFile::parseColor(o["barTintColor"], c)) bar->setBarTintColor(c);
        if (auto img = readImage(o["backgroundImage"])) bar->setBackgroundImage(img);
    }
}

// An empty action stands for no owner, an empty selector or whatever the owner answers as empty,
// so callers test the result before wrapping it.
InterfaceAction findAction(Binder& binder, const std::string& selector) {
    if (!binder.owner || selector.empty()) return {};
    return binder.owner->actionForSelector(selector);
}

// Connects a control's "actions" entries to methods of the owner. Each entry needs a selector, and
// the event defaults to touchUpInside when it is not text. A bad entry is reported and skipped
// without stopping the rest, and views that are not controls are passed over.
void bindActions(const std::shared_ptr<View>& view, const Value& o, Binder& binder) {
    auto control = std::dynamic_pointer_cast<Control>(view);
    if (!control || !o["actions"].isArray()) return;
    for (auto& a : o["actions"].items()) {
        if (!a["selector"].isText()) continue;
        std::string selector = a["selector"].text();
        unsigned event = a["event"].isText() ? readEvent(a["event"].text()) : TouchUpInside;
        if (!event) {
            reportBindingFault("interface file: unknown event " + a["event"].description());
            continue;
        }
        auto action = findAction(binder, selector);
        if (!action) {
            reportBindingFault("interface file: the owner has no action " + selector);
            continue;
        }
        // the owner's action holds the owner weakly itself, so it runs without a target
        control->addTarget(nullptr, [action](const std::shared_ptr<Control>& sender) { action(sender); }, event, selector);
    }
}

// Builds the whole list first and hands it over in one call, so an empty "items" array sets an
// empty list on the toolbar.
void addToolbarItems(const std::shared_ptr<View>& view, const Value& o, Binder& binder) {
    auto bar = std::dynamic_pointer_cast<Toolbar>(view);
    if (!bar || !o["items"].isArray()) return;
    std::vector<std::shared_ptr<BarButtonItem>> items;
    for (auto& it : o["items"].items()) {
        if (!it.isDict()) continue;
        std::shared_ptr<BarButtonItem> item;
        std::string kind = it["system"].isText() ? it["system"].text() : std::string();
        // The order decides which key wins: the two spaces, then an image, then a title. An item
        // with both image and title is made from the image alone, and one with neither becomes a
        // button with an empty title.
        if (kind == "flexibleSpace") item = std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
        else if (kind == "fixedSpace") item = std::make_shared<BarButtonItem>(BarButtonSystemItem::FixedSpace);
        else if (auto img = readImage(it["image"])) item = std::make_shared<BarButtonItem>(img, BarButtonItemStyle::Bordered);
        else item = std::make_shared<BarButtonItem>(it["title"].isText() ? it["title"].text() : std::string(), BarButtonItemStyle::Bordered);
        if (it["tag"].isNumber()) item->setTag(int(it["tag"].intValue()));
        if (it["width"].isNumber()) item->setWidth(it["width"].doubleValue());
        if (it["selector"].isText()) {
            if (auto action = findAction(binder, it["selector"].text())) {
                // A bar button item is not a control, so the action is called with a null sender.
                // An owner's method reached this way cannot count on having one.
                item->setTarget(nullptr, [action](const std::shared_ptr<BarButtonItem>&) { action(nullptr); }, it["selector"].text());
            } else if (binder.owner) {
                // Silent when there is no owner. Either way the item is still added to the bar,
                // just without a target.
                reportBindingFault("interface file: the owner has no action " + it["selector"].text());
            }
        }
        items.push_back(item);
    }
    bar->setItems(std::move(items));
}

// Builds a view from the inside out: properties, then subviews, then toolbar items, and last its
// own outlet and actions. An owner's bindOutlet therefore receives a view whose subtree is already
// in place, and outlets of inner views are bound before those of outer ones.
std::shared_ptr<View> buildView(const std::string& cls, const Value& o, Binder& binder) {
    std::shared_ptr<View> view;
    // The grouped style is given to the table's constructor, while the registry takes a class name
    // alone, so this case is made directly.
    if (cls == "UITableView" && o["style"].isText() && o["style"].text() == "grouped") {
        view = std::make_shared<TableView>(TableViewStyle::Grouped);
    } else {
        view = ClassRegistry::shared().createView(cls);
    }
    if (!view) {
        // as the platform does with an unknown class in a file: a plain view stands in
        reportBindingFault("interface file: unknown class " + cls + ", using UIView");
        view = std::make_shared<View>();
    }
    applyViewProperties(view, o);
    if (o["subviews"].isArray()) {
        for (auto& sub : o["subviews"].items()) {
            auto child = buildObject(sub, binder);
            // A child that turned out to be a controller, was not a dictionary or lay too deep has
            // no view and is left out.
            if (child.view) view->addSubview(child.view);
        }
    }
    addToolbarItems(view, o, binder);
    if (o["outlet"].isText() && !o["outlet"].text().empty()) {
        // The identifier is set even without an owner, so the view still carries its outlet name.
        view->identifier = o["outlet"].text();
        if (binder.owner && !binder.owner->bindOutlet(o["outlet"].text(), view))
            reportBindingFault("interface file: the owner has no outlet " + o["outlet"].text());
    }
    bindActions(view, o, binder);
    return view;
}

// A null result tells buildObject that the registry made no controller for this class and that it
// should build a view instead. No child is built before that test, so the failed attempt binds
// nothing.
std::shared_ptr<ViewController> buildController(const std::string& cls, const Value& o, Binder& binder) {
    std::string nib = o["nibName"].isText() ? o["nibName"].text() : std::string();
    auto vc = ClassRegistry::shared().createViewController(cls, nib);
    if (!vc) return nullptr;
    if (o["title"].isText()) vc->setTitle(o["title"].text());
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
        if (o["navigationBar"].isDict()) {
            auto bar = buildObject(o["navigationBar"], binder);
            // The bar goes through buildObject like any other object. If its class does not yield
            // a NavigationBar, the result is dropped and the controller keeps the bar it has.
            if (auto nb = std::dynamic_pointer_cast<NavigationBar>(bar.view)) nav->setNavigationBar(nb);
        }
        if (o["navigationBarHidden"].isBool()) nav->setNavigationBarHidden(o["navigationBarHidden"].boolValue());
    }
    std::vector<std::shared_ptr<ViewController>> children;
    if (o["viewControllers"].isArray()) {
        for (auto& c : o["viewControllers"].items()) {
            auto child = buildObject(c, binder);
            if (child.controller) children.push_back(child.controller);
        }
    }
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
        // With no usable children the setter is not called, so the controller keeps whatever it
        // set up itself.
        if (!children.empty()) nav->setViewControllers(children);
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc)) {
        if (!children.empty()) tabs->setViewControllers(children);
    }
    return vc;
}

// The result holds a controller or a view, not both, and is empty when the value is not a
// dictionary or the depth limit is reached. A dictionary without a "class" text is built as a
// UIView.
InterfaceObject buildObject(const Value& object, Binder& binder) {
    InterfaceObject out;
    // The top object enters at depth 0, so levels 0 to 63 are built and an object at depth 64
    // comes back empty, together with everything below it.
    if (!object.isDict() || binder.depth >= kMaxDepth) return out;
    std::string cls = object["class"].isText() ? object["class"].text() : std::string("UIView");
    ++binder.depth;
    bool isController = false;
    // Controllers must be tried first. buildView accepts any class name by falling back to a plain
    // view, so asking it first would turn each controller into a view.
    if (auto vc = buildController(cls, object, binder)) {
        out.controller = vc;
        isController = true;
    }
    if (!isController) out.view = buildView(cls, object, binder);
    // Undoes the increment above, so that siblings start at the same depth and a wide file does
    // not use up the limit.
    --binder.depth;
    return out;
}

}  // namespace

// Accepts a hex string, a colour name or an array of three or four numbers. On false the output is
// untouched, which callers rely on to keep the colour they have.
bool InterfaceFile::parseColor(const Value& v, Color& out) {
    if (v.isText()) {
        std::string s = v.text();
        if (!s.empty() && s[0] == '#') {
            std::string hex = s.substr(1);
            if (hex.size() != 6 && hex.size() != 8) return false;
            // Needed before std::stoi, which throws on text such as "zz". The parameter is an
            // unsigned char because isxdigit is undefined for negative values.
            if (!std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); })) return false;
            auto byte = [&](size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16); };
            // For "#FF800080" the pairs give 255, 128 and 0, and the last pair gives an alpha of
            // 128 / 255, about 0.5. With six digits alpha is 1.
            out = Color::rgb255(byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) / 255.0 : 1.0);
            return true;
        }
        static const std::pair<const char*, Color> names[] = {
            {"white", Color::white()}, {"black", Color::black()}, {"clear", Color::clear()},
            {"red", Color::red()},     {"green", Color::green()}, {"blue", Color::blue()},
            {"gray", Color::gray()},   {"lightGray", Color::lightGray()}, {"darkGray", Color::darkGray()},
            {"orange", Color::rgba(1, 0.5, 0)}, {"yellow", Color::rgba(1, 1, 0)},
        };
        for (auto& [name, c] : names)
            if (s == name) {
                out = c;
                return true;
            }
        return false;
    }
    if (v.isArray() && (v.count() == 3 || v.count() == 4)) {
        for (auto& x : v.items())
            if (!x.isNumber()) return false;
        // Colour components run from 0 to 255 but alpha from 0 to 1, so [255, 128, 0, 0.5] is a
        // half-transparent orange. Values outside are clamped: 300 counts as 255.
        auto comp = [&](size_t i) { return std::clamp(v[i].doubleValue(), 0.0, 255.0) / 255.0; };
        double a = v.count() == 4 ? std::clamp(v[size_t(3)].doubleValue(), 0.0, 1.0) : 1.0;
        out = Color::rgba(comp(0), comp(1), comp(2), a);
        return true;
    }
    return false;
}

// Takes a ready-made number or an array of flag names. A number keeps its low six bits, so 0x52
// becomes 0x12. Names are combined with OR, which makes repeats harmless, and unknown names add
// nothing.
unsigned InterfaceFile::parseAutoresizing(const Value& v) {
    if (v.isNumber()) return unsigned(v.intValue()) & 0x3F;
    unsigned mask = 0;
    if (!v.isArray()) return mask;
    static const std::pair<const char*, unsigned> flags[] = {
        {"flexibleLeftMargin", FlexibleLeftMargin}, {"flexibleWidth", FlexibleWidth},
        {"flexibleRightMargin", FlexibleRightMargin}, {"flexibleTopMargin", FlexibleTopMargin},
        {"flexibleHeight", FlexibleHeight}, {"flexibleBottomMargin", FlexibleBottomMargin},
    };
    for (auto& f : v.items())
        for (auto& [name, bit] : flags)
            if (f.isText() && f.text() == name) mask |= bit;
    return mask;
}

// An empty string means the bundle has no such file; exists and load both test for that.
std::string InterfaceFile::pathFor(const std::string& name) {
    if (name.empty()) return {};
    auto p = Bundle::main().pathForInterfaceFile(name);
    return p ? *p : std::string();
}

bool InterfaceFile::exists(const std::string& name) { return !pathFor(name).empty(); }

// Builds a single object with just the owner given. Unlike loadFromValue, it does not let an
// object act as its own owner when none is passed.
InterfaceObject InterfaceFile::build(const Value& object, InterfaceOwner* owner) {
    Binder binder{owner, 0};
    return buildObject(object, binder);
}

// Builds each top-level dictionary in file order, each with a fresh Binder, so depth starts at 0
// for every one. Entries of another type are skipped.
std::vector<InterfaceObject> InterfaceFile::loadFromValue(const Value& root, InterfaceOwner* owner) {
    std::vector<InterfaceObject> out;
    // Three shapes are accepted: {"objects": [A, B]} and [A, B] both give two entries, and a lone
    // {"class": "UILabel"} gives one.
    Value objects = root.isDict() && root.has("objects") ? root["objects"] : root;
    std::vector<Value> list;
    if (objects.isArray()) list = objects.items();
    else if (objects.isDict()) list.push_back(objects);
    if (list.empty()) return out;
    // Without an owner, a top-level object that is an owner itself (a cell loading its
    // own file) takes the outlets and actions: build it first, then its subtree.
    for (auto& o : list) {
        if (!o.isDict()) continue;
        InterfaceObject obj;
        if (!owner) {
            std::string cls = o["class"].isText() ? o["class"].text() : std::string("UIView");
            // Made to find out whether the class is an InterfaceOwner. If it is, this very object
            // is kept as the result; if not, it is thrown away and buildObject makes another, so
            // the constructor of such a class runs twice.
            auto probe = ClassRegistry::shared().createView(cls);
            if (auto self = dynamic_cast<InterfaceOwner*>(probe.get())) {
                // The keys are removed from a copy, because the tree may be the read-only one that
                // the cache gives to later loads too.
                Value shell = o.copy();
                shell.remove("subviews");
                shell.remove("outlet");
                // The new object becomes the owner for its whole subtree. The pointer stays good
                // because probe holds the object throughout this block.
                Binder binder{self, 0};
                applyViewProperties(probe, shell);
                if (o["subviews"].isArray())
                    for (auto& sub : o["subviews"].items()) {
                        auto child = buildObject(sub, binder);
                        if (child.view) probe->addSubview(child.view);
                    }
                // Follows the order of buildView, with the object as target of its own actions.
                // Its "outlet" key is not applied, so its identifier is not set from the file.
                addToolbarItems(probe, o, binder);
                bindActions(probe, o, binder);
                obj.view = probe;
                out.push_back(obj);
                continue;
            }
        }
        Binder binder{owner, 0};
        obj = buildObject(o, binder);
        if (obj) out.push_back(obj);
    }
    return out;
}

namespace {
// Pages load the same few files again and again: each is read and parsed once per process and
// kept read-only (the bundle's files, a few hundred kilobytes in all). A file is parsed again
// only when it changed on disk (its size or time), which only tests do; one that cannot be
// read is tried again at its next load.
struct ParsedFile {
    // Modification time in nanoseconds; together with the size it decides whether the entry still
    // matches the file.
    int64_t stamp = 0;
    off_t size = 0;
    Value root;
};

// Answers a null Value when the file cannot be found, read or parsed, and stores nothing then. The
// path is the key, while the name serves for the log message.
Value parsedFile(const std::string& name, const std::string& path) {
    static std::mutex mutex;
    // Allocated once and never deleted, so the map is not destroyed at exit while another thread
    // might still be loading.
    static auto* files = new std::unordered_map<std::string, ParsedFile>();
    struct stat st {};
    // Taken before the text is read. If the file changes in between, the new text is stored under
    // the old stamp, and the next load sees the difference and parses again.
    if (::stat(path.c_str(), &st) != 0) return {};
    // Widened to 64 bits before multiplying: 5 seconds and 20 nanoseconds give 5000000020, which
    // no longer fits in 32 bits.
    const int64_t stamp = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    {
        // Held for the lookup alone, so reading and parsing do not block other loads. Two threads
        // may then parse the same file at once, and the later one replaces the entry.
        std::lock_guard lock(mutex);
        if (auto it = files->find(path); it != files->end() && it->second.stamp == stamp && it->second.size == st.st_size)
            return it->second.root;
    }
    auto text = FileIO::readText(path, 4u << 20);
    if (!text) return {};
    std::string error;
    Value root = Value::fromJson(*text, &error);
    if (root.isNull()) {
        Log::debug("interface", "interface file " + name + " is not readable: " + error);
        return {};
    }
    // Must come before the root goes into the map, since later loads of this path are handed that
    // stored root.
    root.makeReadOnly();
    std::lock_guard lock(mutex);
    (*files)[path] = ParsedFile{stamp, st.st_size, root};
    return root;
}
}  // namespace

// An empty list covers a missing file, an unreadable one and one without usable objects; callers
// cannot tell these apart from the result.
std::vector<InterfaceObject> InterfaceFile::load(const std::string& name, InterfaceOwner* owner) {
    std::string path = pathFor(name);
    if (path.empty()) return {};
    Value root = parsedFile(name, path);
    if (root.isNull()) return {};
    return loadFromValue(root, owner);
}

// Lists the distinct fonts named in the JSON files directly under the bundle's ui folder, in the
// order found. It searches the text for the key instead of walking the tree, so no view is built
// and a font is found at any nesting level.
std::vector<Font> InterfaceFile::fontsInBundle() {
    std::vector<Font> fonts;
    std::error_code ec;
    std::filesystem::directory_iterator it(Bundle::main().rootPath() + "/ui", ec), end;
    // The error code replaces exceptions: a missing folder gives an empty list, and a failure
    // midway ends the scan with the fonts found so far.
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        auto text = FileIO::readText(it->path().string(), 4u << 20);
        if (!text) continue;
        // "font": { ... } holds no nested object: its braces end it
        static const std::string kKey = "\"font\"";
        for (size_t at = text->find(kKey); at != std::string::npos; at = text->find(kKey, at + kKey.size())) {
            // Skips spaces and the colon to reach the value. In "font" : {"size": 12} it lands on
            // the brace, while a value that is not an object is passed over by the next test.
            size_t open = text->find_first_not_of(" \t\r\n:", at + kKey.size());
            if (open == std::string::npos || (*text)[open] != '{') continue;
            size_t close = text->find('}', open);
            // With no closing brace after this point, later keys in the file cannot have one
            // either, so the file is given up.
            if (close == std::string::npos) break;
            Font font;
            // The + 1 keeps the closing brace: open at 10 and close at 22 give 13 characters. Text
            // that does not parse to a dictionary is skipped.
            if (!readFont(Value::fromJson(std::string_view(*text).substr(open, close - open + 1)), font)) continue;
            if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
        }
    }
    return fonts;
}

// Builds all top-level objects, so outlets and actions of the later ones are bound as well, and
// then returns the first. An empty object is returned when nothing was built.
InterfaceObject InterfaceFile::firstTopLevelObject(const std::string& name, InterfaceOwner* owner) {
    auto objects = load(name, owner);
    return objects.empty() ? InterfaceObject{} : objects.front();
}

}  // namespace platform
