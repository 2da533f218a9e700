// Named layers and the bit masks built from them. Index 0 is "Default"; names get indices on first use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace hh {

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;

class Layers {
public:
    Layers() { m_names.push_back("Default"); }
    /// The index of a layer, assigned on first use (at most 32 layers).
    int index(const std::string& name);
    const std::string& name(int index) const;
    LayerMask mask(std::initializer_list<const char*> names);
    LayerMask mask(const std::vector<std::string>& names);
    static LayerMask bit(int index) { return index >= 0 && index < 32 ? (1u << index) : 0u; }

private:
    std::vector<std::string> m_names;
};

} // namespace hh
