#pragma once
// Form fields of the team requests. Each setter keeps the value and also stores it in param
// under the property's name; a none value leaves param as it was.

#include <string>

#include "net/AskParam.h"

namespace qy {

// Keeps a property and its form field together.
class KeptFieldParam : public AskParam {
protected:
    void keep(platform::Value& member, const char* name, platform::Value v) {
        member = v;
        if (!v.isNull()) store(name, std::move(v));
    }
};

// The team asked about ("getTeamInfo", "getTeamMember").
class CheckTeamNumParam : public KeptFieldParam {
public:
    const platform::Value& strTeamName() const { return m_strTeamName; }
    void setStrTeamName(platform::Value v) { keep(m_strTeamName, "strTeamName", std::move(v)); }

private:
    platform::Value m_strTeamName;
};

// Joining a team: the team and the student ("insertTeam").
class InsertTeamParam : public CheckTeamNumParam {
public:
    const platform::Value& strStuId() const { return m_strStuId; }
    void setStrStuId(platform::Value v) { keep(m_strStuId, "strStuId", std::move(v)); }

private:
    platform::Value m_strStuId;
};

// One coach, by number ("GetTeacherInfo").
class GetTeacherInfoParam : public KeptFieldParam {
public:
    const platform::Value& strTeaNo() const { return m_strTeaNo; }
    void setStrTeaNo(platform::Value v) { keep(m_strTeaNo, "strTeaNo", std::move(v)); }

private:
    platform::Value m_strTeaNo;
};

// The student whose shuttle rides are listed ("getBusList").
class GetBusListParam : public KeptFieldParam {
public:
    const platform::Value& strStuId() const { return m_strStuId; }
    void setStrStuId(platform::Value v) { keep(m_strStuId, "strStuId", std::move(v)); }

private:
    platform::Value m_strStuId;
};

}  // namespace qy
