/*
 * Reads the stage text from the login record and looks for marker words in it to decide whether
 * booking and evaluation are open.
 */
#include "jx/TrainingStage.h"

#include "account/LoginState.h"

namespace qy {

namespace {

constexpr const char* kYard = "场内";
constexpr const char* kRoad = "场外";
constexpr const char* kSurvey = "满意度调查";

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

std::optional<std::string> jxTrainingStage() {
    const platform::Value stage = jxLoginInfo()["state"]["state"];
    if (!stage.isText()) return std::nullopt;
    return stage.text();
}

bool stageAllowsBooking(const std::optional<std::string>& stage) {
    // The survey marker wins: a text with both "场内" and "满意度调查" gives false here and true in
    // stageAllowsEvaluation.
    return stage && (contains(*stage, kYard) || contains(*stage, kRoad)) && !contains(*stage, kSurvey);
}

bool stageAllowsEvaluation(const std::optional<std::string>& stage) { return !stage || contains(*stage, kSurvey); }

}  // namespace qy
