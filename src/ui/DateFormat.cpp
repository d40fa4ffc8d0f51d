/*
 * Formats a time through ICU and returns an empty string when the formatter cannot be set up.
 */
#include "ui/DateFormat.h"

#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace qy {

std::string DateFormat::stringWithDateFormat(double seconds, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString out;
    // ICU counts dates in milliseconds, so 1.5 seconds is passed as 1500.
    format.format(UDate(seconds * 1000.0), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

}  // namespace qy
