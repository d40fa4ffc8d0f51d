#pragma once
// The service item asked for: "classname", stored only when it is given.

#include <string>

#include "net/AskParam.h"

namespace qy {

class GetZCSortParam : public AskParam {
public:
    const std::string& classname() const { return m_classname; }
    void setClassname(const std::string& name) {
        m_classname = name;
        if (!name.empty()) store("classname", name);
    }

private:
    std::string m_classname;
};

}  // namespace qy
