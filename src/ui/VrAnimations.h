#pragma once
// Layer animations: the pop-up of a layer that appears (it grows past its size and settles).
// The layer keeps no animations of its own here, so they are kept beside it by layer.

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Layer;
}

namespace qy {

struct KeyframeAnimation {
    std::string keyPath;            // "transform"
    std::vector<double> values;     // uniform x/y scale at each key time (z stays 1)
    std::vector<double> keyTimes;   // 0..1
    double duration = 0;
    bool fillForwards = false;
    double beginTime = 0;           // run-loop clock
    // The scale at a run-loop time, linear between key times; the last value after the end
    // when filling forwards, else 1.
    double scaleAt(double time) const;
};

class VrAnimations {
public:
    static constexpr const char* kPopUpKey = "VrPopUpAnimation";
    static void addPopUpAnimation(const std::shared_ptr<platform::Layer>& layer);
    // The animation under that key, or none.
    static std::shared_ptr<KeyframeAnimation> animationForKey(const std::shared_ptr<platform::Layer>& layer,
                                                              const std::string& key);
};

}  // namespace qy
