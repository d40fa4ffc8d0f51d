#pragma once
// Small pieces the school's team, coach and record pages share: their request objects, label
// texts from reply values, and the colours of the rates they show.

#include <memory>
#include <optional>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/geometry/Geometry.h"
#include "platform/view/Label.h"

namespace platform {
class ViewController;
}

namespace qy::jx {

// A school request object for the action (the page sends it through its requests()).
std::shared_ptr<JxWebServiceAsk> makeAsk(const std::string& action);

// The student's team ("stuInfo" "teamName" of jxLoginInfo, read afresh), or none for a
// student without one (an empty name included).
platform::Value studentTeam();
// A joined or switched-to team of the student who asked, written into the login record in place
// so every reader sees it; kStudentTeamChanged is posted, so a page showing the team (one that
// reappeared before the reply) shows the new one. Nothing when the record is now another
// student's (logged in while the reply was out) or none.
void setStudentTeam(const platform::Value& team, const platform::Value& studentId);
inline constexpr const char* kStudentTeamChanged = "JxStudentTeamChanged";
// After a switch the student's stored permission to switch ("checkUpdateTeam") is used up:
// the next check asks the server again.
void forgetSwitchPermission(const platform::Value& studentId);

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

// Label outlets named "label" (for 0) or "labelN", from first to last; bind gets the owner,
// the label's place counted from first, and the label.
template <class Owner, class Bind>
platform::BindingTable<Owner> withLabelOutlets(platform::BindingTable<Owner> table, int first, int last, Bind bind) {
    for (int i = first; i <= last; ++i) {
        const std::string name = i == 0 ? std::string("label") : "label" + std::to_string(i);
        table = table.outlet(name, [bind, name, index = size_t(i - first)](Owner& owner, const std::shared_ptr<platform::View>& view) {
            auto label = std::dynamic_pointer_cast<platform::Label>(view);
            if (view && !label) platform::reportBindingFault("outlet " + name + " of " + owner.className() + " is not a label");
            bind(owner, index, label);
        });
    }
    return table;
}

}  // namespace qy::jx
