/*
 * Keeps a layer's children in an ordered list of shared pointers, where a child appears at most
 * once and null or the layer itself is ignored.
 */
#include "platform/draw/Layer.h"

#include <algorithm>

namespace platform {

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    if (!layer || layer.get() == this) return;
    // Moves a layer already listed here to the end.
    removeSublayer(layer);
    m_sublayers.push_back(std::move(layer));
}

void Layer::removeSublayer(const std::shared_ptr<Layer>& layer) {
    m_sublayers.erase(std::remove(m_sublayers.begin(), m_sublayers.end(), layer), m_sublayers.end());
}

std::shared_ptr<Layer> Layer::sublayerNamed(const std::string& n) const {
    for (auto& l : m_sublayers)
        if (l->name == n) return l;
    return nullptr;
}

}  // namespace platform
