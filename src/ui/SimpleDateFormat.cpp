#include "ui/SimpleDateFormat.h"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace qy {

std::optional<double> SimpleDateFormat::formatDate(const std::string& text, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), status);
    if (U_FAILURE(status)) return std::nullopt;
    format.setLenient(false);
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition pos(0);
    UDate date = format.parse(input, pos);
    // the whole text must be read, as the platform's formatter asks
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return date / 1000.0;
}

std::optional<double> SimpleDateFormat::defaultFormatDate(const std::string& text) {
    return formatDate(text, "yyyy-MM-dd");
}

}  // namespace qy
