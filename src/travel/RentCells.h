#pragma once
// Rows of the rental pages, each made from its interface file: a vehicle (its picture and
// title) and a service item (name and short description).

#include <memory>

#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"
#include "ui/MkqImageView.h"

namespace qy {

class CxListCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(CxListCell, platform::InterfaceOwner)
public:
    const platform::Value& cxInfo() const { return m_cxInfo; }
    void setCxInfo(const platform::Value& info);
    const std::shared_ptr<MkqImageView>& mkqImageView() const { return m_mkqImageView; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }

private:
    std::shared_ptr<MkqImageView> m_mkqImageView;
    std::shared_ptr<platform::Label> m_titleLabel;
    platform::Value m_cxInfo;
};

class ProCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(ProCell, platform::InterfaceOwner)
public:
    const platform::Value& zcInfo() const { return m_zcInfo; }
    void setZcInfo(const platform::Value& info);
    const std::shared_ptr<platform::Label>& label1() const { return m_label1; }
    const std::shared_ptr<platform::Label>& label2() const { return m_label2; }

private:
    std::shared_ptr<platform::Label> m_label1;
    std::shared_ptr<platform::Label> m_label2;
    platform::Value m_zcInfo;
};

}  // namespace qy
