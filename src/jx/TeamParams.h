#pragma once
// Form fields of the team requests. Each setter keeps the value and also stores it in param
// under the property's name; a none value leaves param as it was.

#include <string>

#include "jx/CommonParam.h"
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

// A team switch: the student (strStuId), the reason, the new and the old team, and for the
// reasons about a coach the coach's name ("updateTeam").
class UpdateTeamParam : public CommonParam {
public:
    const platform::Value& strReason() const { return m_strReason; }
    void setStrReason(platform::Value v) { keep(m_strReason, "strReason", std::move(v)); }
    const platform::Value& strTeamNameNew() const { return m_strTeamNameNew; }
    void setStrTeamNameNew(platform::Value v) { keep(m_strTeamNameNew, "strTeamNameNew", std::move(v)); }
    const platform::Value& strTeamNameOld() const { return m_strTeamNameOld; }
    void setStrTeamNameOld(platform::Value v) { keep(m_strTeamNameOld, "strTeamNameOld", std::move(v)); }
    const platform::Value& strTeaName() const { return m_strTeaName; }
    void setStrTeaName(platform::Value v) { keep(m_strTeaName, "strTeaName", std::move(v)); }

private:
    void keep(platform::Value& member, const char* name, platform::Value v) {
        member = v;
        if (!v.isNull()) store(name, std::move(v));
    }

    platform::Value m_strReason;
    platform::Value m_strTeamNameNew;
    platform::Value m_strTeamNameOld;
    platform::Value m_strTeaName;
};

}  // namespace qy
