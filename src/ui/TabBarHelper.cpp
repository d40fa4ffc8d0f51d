/*
 * Builds a tab bar item from a title, a tag and two images looked up by name.
 */
#include "ui/TabBarHelper.h"

#include "platform/draw/Image.h"

namespace qy {

std::shared_ptr<platform::TabBarItem> TabBarHelper::tabBarItemFor(const std::string& image, const std::string& selected,
                                                                  const std::string& title, int tag) {
    auto normal = platform::Image::named(image);
    auto item = std::make_shared<platform::TabBarItem>(title, normal, tag);
    // The selected image goes first here, the reverse of this function's own parameters.
    item->setFinishedSelectedImage(platform::Image::named(selected), normal);
    return item;
}

}  // namespace qy
