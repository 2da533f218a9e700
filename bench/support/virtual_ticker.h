// The baseline of the component walk: objects of a component's size called through a virtual
// function whose override lives in another translation unit, so the compiler cannot see through it.
#pragma once

#include <cstdint>
#include <memory>

namespace hh::bench {

struct VirtualTicker {
    virtual ~VirtualTicker() = default;
    virtual void update() = 0;
};

/// A ticker as large as a component with one pointer field; its update increments `*sink`.
std::unique_ptr<VirtualTicker> makeVirtualTicker(std::uint64_t* sink);

} // namespace hh::bench
