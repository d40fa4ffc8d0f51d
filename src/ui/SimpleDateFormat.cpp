#include "ui/SimpleDateFormat.h"

#include <map>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace qy {

namespace {
// Making a formatter costs far more than a parse (a list of bookings parses a date per row):
// each thread keeps one per pattern it used.
icu::SimpleDateFormat* formatterFor(const std::string& pattern) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    auto it = formatters.find(pattern);
    if (it != formatters.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), status);
    if (U_FAILURE(status)) return nullptr;
    format->setLenient(false);
    if (formatters.size() >= 16) formatters.clear();  // patterns are few; this only bounds it
    return formatters.emplace(pattern, std::move(format)).first->second.get();
}
}  // namespace

std::optional<double> SimpleDateFormat::formatDate(const std::string& text, const std::string& pattern) {
    icu::SimpleDateFormat* format = formatterFor(pattern);
    if (!format) return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition pos(0);
    UDate date = format->parse(input, pos);
    // the whole text must be read, as the platform's formatter asks
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return date / 1000.0;
}

std::optional<double> SimpleDateFormat::defaultFormatDate(const std::string& text) {
    return formatDate(text, "yyyy-MM-dd");
}

}  // namespace qy
