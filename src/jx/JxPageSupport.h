#pragma once
// Small pieces the school's team, coach and record pages share: their request objects, the
// busy indicator, label texts from reply values, and the colours of the rates they show.

#include <memory>
#include <optional>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Geometry.h"

namespace platform {
class ViewController;
}

namespace qy::jx {

// A school request object for the action, reporting to the delegate.
std::shared_ptr<JxWebServiceAsk> makeAsk(const std::string& action, std::weak_ptr<HttpServiceDelegate> delegate);

// The busy indicator "通讯中，请稍候...".
void showBusy();
void hideBusy();

// What a label shows for a reply value: a text or a number as text, anything else nothing.
std::string labelText(const platform::Value& v);

// Whether the page is still on a navigation stack. A reply for a page the user has closed
// changes what it must (the login state) but shows nothing: no toast, no page, and the busy
// indicator, which may be another page's by now, stays as it is.
bool isOpen(const platform::ViewController& page);

// The platform's named colours the rates are shown in.
platform::Color rateRed();
platform::Color rateOrange();
platform::Color rateGreen();

// A team's rate (0 < v <= 100 only): pass rates and satisfaction red below 60, orange up to
// 70, green above; the booking rate (booking true) green below 80, orange up to 90, red above.
std::optional<platform::Color> teamRateColor(double v, bool booking);
// A coach's rate (v >= 0 only): red below 60, orange below 80, green from 80; the booking
// rate (reversed true) the other way round.
std::optional<platform::Color> coachRateColor(double v, bool reversed);

}  // namespace qy::jx
