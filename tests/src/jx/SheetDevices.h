#pragma once
// The screens and systems that show a picker as a wheel in a sheet, for the tests that open
// one while the keyboard is up.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/DeviceProfile.h"
#include "platform/geometry/Geometry.h"

namespace qy::testing {

struct SheetDevice {
    double height;
    const char* version;

    void makeCurrent() const {
        auto d = platform::DeviceProfile::current();
        d.screenHeight = height;
        d.systemVersion = version;
        platform::DeviceProfile::setCurrent(d);
    }
    platform::Rect screen() const { return platform::Rect(0, 0, 320, height); }
};

inline void PrintTo(const SheetDevice& d, std::ostream* os) { *os << "320x" << d.height << " system " << d.version; }

inline std::string sheetDeviceName(const ::testing::TestParamInfo<SheetDevice>& info) {
    std::string v = info.param.version;
    for (auto& c : v)
        if (c == '.') c = '_';
    return std::to_string(int(info.param.height)) + "_" + v;
}

inline const auto kSheetDevices =
    ::testing::Values(SheetDevice{480, "6.1"}, SheetDevice{568, "6.1"}, SheetDevice{480, "7.1"}, SheetDevice{568, "7.1"});

inline bool within(const platform::Rect& inner, const platform::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

}  // namespace qy::testing
