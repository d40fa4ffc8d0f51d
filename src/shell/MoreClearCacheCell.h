#pragma once
// A row with an icon and a label, made from its interface file; the bus section's more tab
// shows its cache row with it.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class MoreClearCacheCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(MoreClearCacheCell, platform::InterfaceOwner)
public:
    MoreClearCacheCell() = default;

    const std::shared_ptr<platform::Label>& cacheLabel() const { return m_cacheLabel; }
    const std::shared_ptr<platform::ImageView>& leftImageView() const { return m_leftImageView; }

private:
    std::shared_ptr<platform::Label> m_cacheLabel;
    std::shared_ptr<platform::ImageView> m_leftImageView;
};

}  // namespace qy
