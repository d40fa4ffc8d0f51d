/*
 * Keeps pop-up animations in a table keyed by layer and name, and works out their scale for a
 * given time. addPopUpAnimation stamps an entry with the run loop's clock; a caller fetches it
 * with animationForKey and asks scaleAt for a time on that same clock. Nothing here changes the
 * layer itself.
 */
#include "ui/VrAnimations.h"

#include <map>
#include <utility>

#include "platform/core/RunLoop.h"
#include "platform/view/View.h"

namespace qy {

namespace {
using Key = std::pair<std::weak_ptr<platform::Layer>, std::string>;
// owner_before compares control blocks, which stay the same after a layer dies. Ordering by lock()
// would shift keys as layers expire and break the map.
struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
        if (a.first.owner_before(b.first)) return true;
        if (b.first.owner_before(a.first)) return false;
        return a.second < b.second;
    }
};
std::map<Key, std::shared_ptr<KeyframeAnimation>, KeyLess>& animations() {
    static std::map<Key, std::shared_ptr<KeyframeAnimation>, KeyLess> all;
    return all;
}
}  // namespace

double KeyframeAnimation::scaleAt(double time) const {
    if (values.empty() || values.size() != keyTimes.size() || duration <= 0) return 1;
    double t = (time - beginTime) / duration;
    if (t < 0) return values.front();
    if (t >= 1) return fillForwards ? values.back() : 1;
    for (size_t i = 1; i < keyTimes.size(); ++i) {
        if (t <= keyTimes[i]) {
            double span = keyTimes[i] - keyTimes[i - 1];
            // In the pop-up, 0.0625 s gives t = 0.25 and f = 0.5, so the scale is 0.5 + 0.7 × 0.5
            // = 0.85. Equal key times take the later value instead of dividing by zero.
            double f = span > 0 ? (t - keyTimes[i - 1]) / span : 1;
            return values[i - 1] + (values[i] - values[i - 1]) * f;
        }
    }
    // Reached when the key times end before t, such as a last key of 0.8 at t = 0.9.
    return values.back();
}

void VrAnimations::addPopUpAnimation(const std::shared_ptr<platform::Layer>& layer) {
    if (!layer) return;
    auto a = std::make_shared<KeyframeAnimation>();
    a->keyPath = "transform";
    a->values = {0.5, 1.2, 0.9, 1.0};
    a->keyTimes = {0, 0.5, 0.9, 1.0};
    a->duration = 0.25;
    a->fillForwards = true;
    a->beginTime = platform::RunLoop::main().now();
    auto& all = animations();
    std::erase_if(all, [](const auto& entry) { return entry.first.first.expired(); });
    // A second pop-up on the same layer replaces the first and starts over.
    all[{layer, kPopUpKey}] = a;
}

std::shared_ptr<KeyframeAnimation> VrAnimations::animationForKey(const std::shared_ptr<platform::Layer>& layer,
                                                                 const std::string& key) {
    auto& all = animations();
    auto it = all.find({layer, key});
    return it == all.end() ? nullptr : it->second;
}

}  // namespace qy
