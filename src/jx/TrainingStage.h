#pragma once
// The student's training stage: the text "state" inside the "state" record of jxLoginInfo.
// Read afresh at every use, since the login record may be replaced at any time.

#include <optional>
#include <string>

namespace qy {

// None when there is no school login, no stage, or a stage that is not text.
std::optional<std::string> jxTrainingStage();

// Lessons are booked in the yard and road stages ("场内…", "场外…"), but not once the
// stage has moved on to the satisfaction survey.
bool stageAllowsBooking(const std::optional<std::string>& stage);
// Coaches are evaluated before any stage is known and during the satisfaction survey.
bool stageAllowsEvaluation(const std::optional<std::string>& stage);

}  // namespace qy
