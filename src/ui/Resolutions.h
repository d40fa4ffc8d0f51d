#pragma once
// Which kind of screen the device has: 1 small phone (at most 480 pixels tall, or no scale),
// 2 retina phone up to 960 pixels, 3 tall phone above 960, 4 tablet without a scale,
// 5 tablet with one.

namespace qy {

class Resolutions {
public:
    enum Resolution { Unknown = 0, IPhoneStandard = 1, IPhoneRetina = 2, IPhoneRetina4 = 3, IPadStandard = 4, IPadRetina = 5 };
    static int currentResolution();
    static bool isRunningOniPhone5();
    static bool isRunningOniPhone();
};

}  // namespace qy
