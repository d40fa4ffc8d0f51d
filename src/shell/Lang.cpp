#include "shell/Lang.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "net/HttpService.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Bundle.h"
#include "platform/view/View.h"

namespace qy {

void Lang::checkUpdate(PageRequests& page) {
    platform::Value form = platform::Value::dictionary();
    form.set("os_type", "ios");
    page.post(WebServiceAsk::webServiceBaseUrl() + "check_update.jsp", form, {.busy = false});
}

std::string Lang::appVersion() {
    return platform::Bundle::main().infoDictionary().get("CFBundleVersion").stringValue();
}

std::string Lang::format(double date, const std::string& formatStr) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(formatStr), icu::Locale("zh_CN"), status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    formatter.format(UDate(date * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

void Lang::roundCorner(platform::View& view, double dagree) {
    roundCorner(view, dagree, platform::Color::gray(), 1.0);
}

void Lang::roundCorner(platform::View& view, double dagree, const platform::Color& border, double width) {
    view.layer().borderColor = border;
    view.layer().borderWidth = width;
    view.layer().cornerRadius = dagree;
    view.layer().masksToBounds = true;
    view.setClipsToBounds(true);
}

platform::Value Lang::copyDictionary(const platform::Value& dictionary) {
    if (dictionary.isNull()) return {};
    platform::Value out = platform::Value::dictionary();
    for (const auto& [key, value] : dictionary.entries()) out.set(key, value.copy());
    return out;
}

}  // namespace qy
