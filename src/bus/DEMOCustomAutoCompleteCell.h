#pragma once
// The row of the bus search fields' suggestion tables: a plain cell whose selected look is
// an orange gradient.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class DEMOCustomAutoCompleteCell : public platform::TableViewCell {
    QY_VIEW_CLASS(DEMOCustomAutoCompleteCell, platform::TableViewCell)
public:
    DEMOCustomAutoCompleteCell();
    void layoutSubviews() override;

    // A view of the cell's bounds with the orange gradient at its bottom-most layer.
    std::shared_ptr<platform::View> orangeSelectedBackgroundView() const;

private:
    void initialize();
};

}  // namespace qy
