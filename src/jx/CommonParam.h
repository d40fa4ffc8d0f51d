#pragma once
// The form of the driving-school asks that name only the student: "strStuId".

#include "net/AskParam.h"

namespace qy {

class CommonParam : public AskParam {
public:
    const platform::Value& strStuId() const { return m_strStuId; }
    // A none id leaves the form as it was, so an ask without a student sends an empty form.
    void setStrStuId(platform::Value id) {
        m_strStuId = id;
        if (id) store("strStuId", std::move(id));
    }

    // The form for the logged-in student (jxStudentId).
    static CommonParam forCurrentStudent();

private:
    platform::Value m_strStuId;
};

}  // namespace qy
