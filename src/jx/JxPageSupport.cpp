/*
 * Keeps the school pages on one view of the student's team and one colour scale for rates. The
 * team lives in the shared login record: studentTeam reads it there and setStudentTeam writes it
 * there, posting the change only when the write was accepted. forgetSwitchPermission works on the
 * reply cache instead, by rebuilding the key of a stored reply.
 */
#include "jx/JxPageSupport.h"

#include "account/LoginState.h"
#include "jx/CommonParam.h"
#include "net/DataAskKey.h"
#include "net/DataCacheManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ValueText.h"

namespace qy::jx {

using namespace platform;

std::shared_ptr<JxWebServiceAsk> makeAsk(const std::string& action) {
    auto ask = std::make_shared<JxWebServiceAsk>();
    ask->setAction(action);
    return ask;
}

Value studentTeam() {
    const std::string team = textOf(jxLoginInfo()["stuInfo"]["teamName"]);
    return team.empty() ? Value() : Value(team);
}

void setStudentTeam(const Value& team, const Value& studentId) {
    if (setSchoolTeam(team, studentId)) NotificationCenter::defaultCenter().post(kStudentTeamChanged);
}

void forgetSwitchPermission(const Value& studentId) {
    auto check = makeAsk("checkUpdateTeam");
    CommonParam param;
    param.setStrStuId(studentId);
    // The key is built from the action and domain of a fresh request object plus the student's id,
    // so it names that student's stored reply.
    auto key = DataAskKey::initWithAction(check->action(), check->webServiceDomain());
    if (!key) return;
    key->setParams(param.param().copy());
    DataCacheManager::getInstance().idleParam(key);
}

Color rateRed() { return Color::red(); }
Color rateOrange() { return Color::rgba(1, 0.5, 0); }
Color rateGreen() { return Color::green(); }

std::optional<Color> teamRateColor(double v, bool booking) {
    // The negated test also turns NaN away. At 80 the booking rate is orange, while the other
    // rates are green.
    if (!(v > 0 && v <= 100)) return std::nullopt;
    if (booking) return v < 80 ? rateGreen() : v <= 90 ? rateOrange() : rateRed();
    return v < 60 ? rateRed() : v <= 70 ? rateOrange() : rateGreen();
}

std::optional<Color> coachRateColor(double v, bool reversed) {
    // NaN fails this test too. There is no upper bound, so 120 is coloured like 80.
    if (!(v >= 0)) return std::nullopt;
    if (v < 60) return reversed ? rateGreen() : rateRed();
    if (v < 80) return rateOrange();
    return reversed ? rateRed() : rateGreen();
}

}  // namespace qy::jx
