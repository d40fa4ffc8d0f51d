#pragma once
// A request's form fields. Subclasses add typed setters that store each value in param under
// the property's own name; a page hands param() to an ask.

#include "platform/core/Value.h"

namespace qy {

class AskParam {
public:
    AskParam() = default;
    virtual ~AskParam() = default;

    const platform::Value& param() const { return m_param; }
    void setParam(platform::Value param) { m_param = std::move(param); }

protected:
    void store(const std::string& name, platform::Value value) { m_param.set(name, std::move(value)); }

private:
    platform::Value m_param = platform::Value::dictionary();
};

}  // namespace qy
