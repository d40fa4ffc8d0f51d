#pragma once
// Acts as a person on the key window: finds what is visible, taps, types, picks rows and
// alert buttons, pans, scrolls, chooses tabs, goes back, and lets time pass. Used by tests
// and by the runnable program. Everything runs on the main run loop.
//
// Finding looks at visible views only (not hidden, not transparent, inside the window),
// alerts and sheets first, then the rest of the window front to back, the keyboard and its
// bar right in front of the view holding the edited field. A touch lands on the front-most
// view under the finger, the keyboard included: what lies under it is not reached.
// Text matches a label's text, a button's title, a field's text or placeholder, a bar
// item's title, an alert or sheet button, a tab title, a view's accessibility label (a map
// marker's title) (exactly, or `contains` on request).
//
// screenText() is what a person sees, top to bottom, one line per thing: the navigation bar,
// labels, buttons, fields (secure ones as dots), images by name, table rows, web views with
// their address, title, text and links (a password in an address masked), the tab bar; the
// keyboard's bar and `(keyboard)` while a field is edited; alerts and sheets come last with
// their buttons. Each as it is seen: a text (and a page control's dots) as its drawn lines with …
// where they are cut, a control or a map marker whose title is not wholly seen marked
// " (partly hidden)", what shows nothing of itself left out.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {

class View;
class Window;
class TableView;
class TextField;
class ScrollView;
class WebView;
class NavigationController;
class ViewController;

class Driver {
public:
    Driver() = default;

    std::shared_ptr<Window> window() const;

    // ---- finding ----
    std::vector<std::shared_ptr<View>> visibleViews() const;
    std::shared_ptr<View> findText(const std::string& text, bool contains = false) const;
    std::vector<std::shared_ptr<View>> findAllText(const std::string& text, bool contains = false) const;
    std::shared_ptr<View> findTag(int tag) const;
    std::shared_ptr<View> findClass(const std::string& className) const;
    std::shared_ptr<View> findOutlet(const std::string& outlet) const;
    template <class T>
    std::shared_ptr<T> findOf() const {
        for (auto& v : visibleViews())
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        return nullptr;
    }
    // The text a view shows for matching (empty: none).
    static std::string textOf(const View& view);
    bool isVisible(const std::shared_ptr<View>& view) const;

    // ---- acting ----
    // Taps the view's centre as a finger would: the touch goes to the front-most view under
    // it (hit testing honours hidden and non-interactive views), gesture recognisers on the
    // way up may take it (their delegate's should-begin decides), else the nearest control
    // or table cell answers. False when the view is not visible or something else covers it.
    bool tap(const std::shared_ptr<View>& view);
    // By text, as a person told "tap TEXT" would: a control that says it (a button, a
    // segment's title), a stepper's half ("+" / "-", or "TEXT +" for the stepper beside
    // TEXT), the switch beside a label that says it, else the view that says it.
    bool tap(const std::string& text);
    bool tapTag(int tag);
    bool tapAt(Point windowPoint);
    // A tap at a point of a view (its own coordinates), when the finger would reach it there.
    bool tapPoint(const std::shared_ptr<View>& view, Point local);

    // Types into a field as a keyboard does: the field becomes first responder (when it
    // accepts), then each character is offered through should-change (one by one, or as one
    // replacement), changing the text and sending editing-changed when allowed.
    bool typeText(const std::shared_ptr<View>& field, const std::string& text, bool asOneReplacement = false);
    bool typeText(const std::string& fieldTextOrPlaceholder, const std::string& text);
    // A visible field by its text, placeholder or outlet name.
    std::shared_ptr<View> findField(const std::string& fieldTextOrPlaceholder) const;
    // Clears the field as a person does, deleting backwards through should-change, then types
    // the text: what the field held before is gone.
    bool replaceText(const std::shared_ptr<View>& field, const std::string& text);
    // Empties the field as the clear button does (should-clear asked).
    bool clearText(const std::shared_ptr<View>& field);
    // The return key.
    bool pressReturn(const std::shared_ptr<View>& field);

    // A tap on a table row, through the table's selection path (will-select, select,
    // did-select). The first visible table when none is given.
    bool tapRow(int section, int row);
    bool tapRow(const std::shared_ptr<TableView>& table, int section, int row);
    // A row of the suggestion table open beside a field (rows from 0), where a finger reaches it. `tapRow` without a
    // table counts the page's own tables, not a suggestion table.
    bool tapSuggestion(int row);

    // An alert button, a sheet button or an alert-controller action, by title (front-most first);
    // on a sheet holding a wheel, the wheel's row of that title, confirmed with the sheet's
    // one control.
    bool tapAlertButton(const std::string& title);
    bool hasAlert() const;
    // Title and message of the front-most alert or alert controller (empty when none).
    std::string alertTitle() const;
    std::string alertMessage() const;

    // A pan over a view by `translation` in `steps` moves.
    bool pan(const std::shared_ptr<View>& view, Point translation, int steps = 4);
    // A pan from a point of the window, wherever a finger is put down there.
    bool panAt(Point windowPoint, Point translation, int steps = 4);
    // Scrolls a scroll view (or table) to an offset as a drag would, with its callbacks.
    bool scroll(const std::shared_ptr<ScrollView>& scrollView, Point offset);

    // The tab bar of the front-most tab bar controller: tap tab i or the tab with a title.
    bool tapTab(int index);
    bool tapTab(const std::string& title);
    // The navigation bar's back button, or its left item when the page set one.
    bool goBack();

    // The page in front (following presented pages, the selected tab and the top of a
    // navigation stack) and the navigation stack it is on (none on a page presented alone).
    std::shared_ptr<ViewController> frontPage() const;
    std::shared_ptr<NavigationController> frontNavigationController() const;

    // A link followed in the first visible web view (or the one given).
    bool followLink(const std::string& url);
    bool followLink(const std::shared_ptr<WebView>& web, const std::string& url);
    // A link on a visible page by its text, else by its address (as the page gives it or
    // resolved): the web view's should-start decides, as for a tap in the page.
    bool tapLink(const std::string& textOrAddress);

    // ---- time ----
    void advance(double seconds);
    void runUntilIdle();
    // Runs the loop until pred holds (network replies arrive) or realSeconds pass.
    bool waitFor(const std::function<bool()>& pred, double realSeconds = 10.0);

    // ---- the screen as text ----
    std::string screenText() const;
    // What the text screen lists, in drawing order (the keyboard after the view it stands in
    // front of, overlays last): the view, its entry as listed (a text as read where it is seen,
    // a control not wholly seen marked " (partly hidden)") and the part of it that is seen.
    struct Listed {
        std::shared_ptr<View> view;
        std::string text;
        Rect seen;
    };
    std::vector<Listed> screenEntries() const;
    static constexpr const char* kPartlyHidden = " (partly hidden)";

    // Why the last act found what it was told but a finger could not reach it ("lies under
    // the keyboard", "an alert is in front"); empty when it found nothing. Cleared on reading.
    std::string takeWhyNot() { return std::exchange(m_whyNot, {}); }
    // Where a finger taps the view: the middle of its part that is seen (inside the window,
    // above the keyboard unless it stands in front of it), when the touch there reaches it;
    // otherwise none, with the reason kept for takeWhyNot().
    std::optional<Point> fingerPoint(const std::shared_ptr<View>& view);
    // What hides what lies behind it, one rule for the text screen and the checks of what a
    // person sees: a view with an opaque fill, fully opaque as is all that holds it.
    static bool coversBehind(const View& view);
    // The views of the window with such a fill, drawn after `view` and not inside it, that
    // cover part of `r` (window coordinates, a part of `view`), with the part each covers as
    // it is drawn (clipped).
    struct Cover {
        std::shared_ptr<View> view;
        Rect part;
    };
    std::vector<Cover> coveredParts(const View& view, const Rect& r) const;

private:
    // The front-most view a finger at the window point touches (the keyboard and its bar
    // included) and the root the touch is delivered through (the window or the keyboard).
    std::pair<std::shared_ptr<View>, std::shared_ptr<View>> touchAt(Point p) const;
    // Whether a touch at p reaches the view; the reason kept otherwise.
    bool touchReaches(Point p, const std::shared_ptr<View>& view);
    std::string m_whyNot;
    bool pickInSheet(View& sheet, const std::string& title);
};

}  // namespace platform
