#pragma once
// One module tile of the home screen: an icon, its title under it, and the red badge
// background the notices tile shows its unread count on (hidden on every other tile).

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/View.h"

namespace qy {

class Cell : public platform::View {
    QY_VIEW_CLASS(Cell, platform::View)
public:
    // A tile with its icon, title and badge views (a view gets its subviews only once it is
    // owned, so tiles are made here).
    static std::shared_ptr<Cell> create(platform::Rect frame);
    explicit Cell(platform::Rect frame) : platform::View(frame) {}

    const std::shared_ptr<platform::ImageView>& thumbnail() const { return m_thumbnail; }
    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    const std::shared_ptr<platform::ImageView>& noticebg() const { return m_noticebg; }

private:
    void init();

    std::shared_ptr<platform::ImageView> m_thumbnail;
    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<platform::ImageView> m_noticebg;
};

}  // namespace qy
