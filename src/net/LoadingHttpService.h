#pragma once
// A form post that first shows the busy indicator. The caller's reply and error handlers
// hide it.

#include "net/HttpService.h"

namespace qy {

class LoadingHttpService : public HttpService {
public:
    void asyncPostService(const std::string& url, const platform::Value& params,
                          std::shared_ptr<HttpServiceDelegate> delegate) override;
};

}  // namespace qy
