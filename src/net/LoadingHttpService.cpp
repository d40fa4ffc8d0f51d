/*
 * Raises the busy indicator, then hands the post to HttpService; the other sending methods are
 * inherited and show no indicator.
 */
#include "net/LoadingHttpService.h"

#include "ui/LoadingView.h"

namespace qy {

void LoadingHttpService::asyncPostService(const std::string& url, const platform::Value& params,
                                          std::shared_ptr<HttpServiceDelegate> delegate) {
    LoadingView::showImage(nullptr, "通讯中，请稍候...", false);
    HttpService::asyncPostService(url, params, std::move(delegate));
}

}  // namespace qy
