#include "shell/Cell.h"

#include "platform/draw/Image.h"

namespace qy {

using namespace platform;

std::shared_ptr<Cell> Cell::create(Rect frame) {
    auto cell = std::make_shared<Cell>(frame);
    cell->init();
    return cell;
}

void Cell::init() {
    m_thumbnail = make<ImageView>(Rect(17, 10, 70, 50));
    addSubview(m_thumbnail);

    m_label = make<Label>(Rect(12, 62, 80, 18));
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setTextColor(Color::black());
    m_label->setFont(Font::system(15));
    m_label->setNumberOfLines(1);
    addSubview(m_label);

    m_noticebg = make<ImageView>(Rect(10, 10, 33, 33));
    m_noticebg->setImage(Image::named("red_rote.png"));
    m_noticebg->setHidden(true);
    addSubview(m_noticebg);
}

}  // namespace qy
