/*
 * Turns layer names into indices and ORs their bits into masks. Lookups and masks share one name
 * list, so asking for an unknown name also registers it.
 */
#include "platform/core/layers.h"

#include <algorithm>

namespace hh {

int Layers::index(const std::string& name) {
    auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it != m_names.end()) return static_cast<int>(it - m_names.begin());
    // A mask has 32 bits, so a 33rd name is not stored and gets index 0, the Default layer.
    if (m_names.size() >= 32) return 0;
    m_names.push_back(name);
    return static_cast<int>(m_names.size() - 1);
}

const std::string& Layers::name(int index) const {
    static const std::string none;
    return index >= 0 && index < static_cast<int>(m_names.size()) ? m_names[static_cast<size_t>(index)] : none;
}

LayerMask Layers::mask(std::initializer_list<const char*> names) {
    LayerMask m = 0;
    for (const char* n : names) m |= bit(index(n));
    return m;
}

LayerMask Layers::mask(const std::vector<std::string>& names) {
    LayerMask m = 0;
    for (const auto& n : names) m |= bit(index(n));
    return m;
}

} // namespace hh
