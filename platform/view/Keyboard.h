#pragma once
// The keyboard the platform shows while a field on screen is being edited: 216 points at the
// bottom of the screen, with the field's accessory bar (the keyboard bar) right above it.
// Pages scroll what is edited above it; alerts, sheets and toasts stand above it.

#include <functional>
#include <memory>
#include <optional>

#include "platform/geometry/Geometry.h"

namespace platform {

class View;

class Keyboard {
public:
    static constexpr double kHeight = 216;
    // The keyboard and its bar in window coordinates, or none when no visible view of the key
    // window is being edited.
    static std::optional<Rect> frame();
    // The top of the keyboard's bar, or the screen's bottom when there is no keyboard.
    static double top();
    // The view being edited when the keyboard shows (none otherwise).
    static std::shared_ptr<View> editedView();
    // The keyboard as a view in window coordinates while it shows: the keys, with the edited
    // field's bar right above them (its buttons can be tapped); none when no keyboard shows.
    // It stands in front of the window's view that holds the edited field (holder()) and
    // behind what the window holds in front of that (alerts, sheets, toasts). Drawing, the
    // text screen and touches all take it from here.
    static std::shared_ptr<View> view();
    // The keys of view() (what the return key is pressed on); none when no keyboard shows.
    static std::shared_ptr<View> keys();
    // The window's subview holding the edited field (none when no keyboard shows).
    static std::shared_ptr<View> holder();
    // How far `page` (a page's view where its controller laid it out) must move up for `field`
    // to stand whole above the keyboard it brings up and that keyboard's bar; never so far that
    // the field passes the page's top (the bars above it). 0 when the field is clear of it.
    static double liftFor(const View& page, const View& field);

    // What stands above the keyboard (a toast shown before the editing began) places itself
    // again when a field becomes first responder; kept while `owner` lives.
    static void addWatcher(std::weak_ptr<void> owner, std::function<void()> placeAgain);
    // Told by a view that became first responder.
    static void fieldChanged();
};

}  // namespace platform
