#pragma once
// Date parsing with a pattern ("yyyy-MM-dd" by default), in the local time zone.

#include <optional>
#include <string>

namespace qy {

class SimpleDateFormat {
public:
    // Seconds since 1970 of the date the pattern reads from the whole text, or none.
    static std::optional<double> formatDate(const std::string& text, const std::string& pattern);
    static std::optional<double> defaultFormatDate(const std::string& text);
};

}  // namespace qy
