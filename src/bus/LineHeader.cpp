/*
 * Runs the two header animations without keeping state of its own: what has to last until an
 * animation ends is copied into its closures.
 */
#include "bus/LineHeader.h"

#include "platform/view/View.h"

namespace qy::bus {

using namespace platform;

void showLoopMark(const std::shared_ptr<Button>& button, const std::shared_ptr<ImageView>& mark) {
    // A hidden button means the mark is already up, so repeated calls do not fade it in again.
    if (!button || !mark || button->isHidden()) return;
    mark->setAlpha(0);
    mark->setHidden(false);
    button->setHidden(true);
    View::animate(0.5, [mark] { mark->setAlpha(1); });
}

void animateTerminals(const std::shared_ptr<Label>& start, const std::shared_ptr<Label>& end, Rect startHome,
                      Rect endHome, std::function<Value()> stations) {
    if (!start || !end) return;
    constexpr double kRise = 21;
    // Copying the pointers keeps the labels alive until the completion has run.
    View::animate(1.0, 0, AnimationCurve::EaseIn, {}, [=] {
        start->setFrame(Rect(startHome.x(), startHome.y() - kRise, startHome.width(), startHome.height()));
        end->setFrame(Rect(endHome.x(), endHome.y() - kRise, endHome.width(), endHome.height()));
    }, [=](bool) {
        View::animate(0.2, 0, AnimationCurve::EaseIn, {}, [=] {
            start->setFrame(startHome);
            end->setFrame(endHome);
        });
        const Value list = stations ? stations() : Value();
        // A single station names both ends; an empty list clears both labels.
        start->setText(list.count() ? list[size_t(0)]["busStationName"].stringValue() : "");
        end->setText(list.count() ? list[list.count() - 1]["busStationName"].stringValue() : "");
    });
}

}  // namespace qy::bus
