#pragma once
// The contact row of the about page, made from its interface file: the operator's contact
// details in subviews tagged 1 to 11, and buttons whose titles are telephone numbers.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/TableViewCell.h"

namespace qy {

class RightCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(RightCell, platform::InterfaceOwner)
public:
    static constexpr int kFirstHiddenTag = 1;
    static constexpr int kLastHiddenTag = 11;

    RightCell() = default;

    // The short row: every subview tagged 1 to 11 is hidden.
    void hiddenOther();
    // Dials the number that is the button's title.
    void tel(const std::shared_ptr<platform::Button>& sender);
};

}  // namespace qy
