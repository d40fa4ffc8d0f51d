/*
 * Reads the student id at call time, so a form built earlier keeps the earlier id.
 */
#include "jx/CommonParam.h"

#include "account/LoginState.h"

namespace qy {

CommonParam CommonParam::forCurrentStudent() {
    CommonParam p;
    p.setStrStuId(jxStudentId());
    return p;
}

}  // namespace qy
