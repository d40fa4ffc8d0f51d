#pragma once
// Small class operations shared by every page: the version check, the app's version, date
// formatting and rounded corners.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "ui/PageRequests.h"
#include "platform/core/Value.h"
#include "platform/geometry/Geometry.h"

namespace platform {
class View;
}

namespace qy {

class Lang {
public:
    // Posts "os_type" = "ios" to the root followed directly by "check_update.jsp", as a
    // request of the page (no busy indicator); the reply goes to the page's callbacks.
    static void checkUpdate(PageRequests& page);
    // The bundle's CFBundleVersion, unchanged.
    static std::string appVersion();
    // A calendar date (Unix seconds) written with a date-format pattern such as "yyyy-MM-dd",
    // in local time.
    static std::string format(double date, const std::string& formatStr);
    // A 1-point gray border, the radius, clipped.
    static void roundCorner(platform::View& view, double dagree);
    static void roundCorner(platform::View& view, double dagree, const platform::Color& border, double width);
    // A copy whose values are copies too; none for none.
    static platform::Value copyDictionary(const platform::Value& dictionary);
};

}  // namespace qy
