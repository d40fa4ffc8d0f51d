#pragma once
// A date as text in a pattern ("yyyy-MM-dd HH:mm"), in the default locale and time zone.

#include <string>

namespace qy {

class DateFormat {
public:
    // seconds: since 1970.
    static std::string stringWithDateFormat(double seconds, const std::string& pattern);
};

}  // namespace qy
