/*
 * Joins the service root and "/jx" into the domain of the cache key.
 */
#include "jx/JxSchools.h"

#include "net/WebServiceAsk.h"

namespace qy {

std::shared_ptr<DataAskKey> schoolListKey() {
    return DataAskKey::initWithAction(std::string("getSchools"), WebServiceAsk::webServiceBaseUrl() + "/jx");
}

}  // namespace qy
