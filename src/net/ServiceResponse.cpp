/*
 * Reads the envelope's parts out of the parsed reply once, at creation, so a later setJson leaves
 * result and the others unchanged.
 */
#include "net/ServiceResponse.h"

namespace qy {

std::shared_ptr<ServiceResponse> ServiceResponse::initWithJson(const platform::Value& json) {
    if (!json.isDict() || !json.has("status")) return nullptr;
    auto r = std::make_shared<ServiceResponse>();
    r->m_json = json;
    r->m_result = json.get("result");
    r->m_state = json.get("status");
    r->m_error = json.get("error");
    r->m_errorCode = json.get("errorCode");
    return r;
}

}  // namespace qy
