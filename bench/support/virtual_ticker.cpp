#include "support/virtual_ticker.h"

#include "platform/core/component.h"

namespace hh::bench {
namespace {

// As large as a component with one pointer field, so both walks touch the same amount of memory.
struct CountingTicker final : VirtualTicker {
    std::uint64_t* sink = nullptr;
    char payload[sizeof(Component) + sizeof(std::uint64_t*) - sizeof(VirtualTicker) - sizeof(std::uint64_t*)];
    void update() override { ++*sink; }
};

} // namespace

std::unique_ptr<VirtualTicker> makeVirtualTicker(std::uint64_t* sink) {
    auto t = std::make_unique<CountingTicker>();
    t->sink = sink;
    return t;
}

} // namespace hh::bench
