// Memory for components: size-classed pools in 64 KiB chunks, so that the components the frame walks
// sit close together instead of scattered between their objects' other allocations. Each chunk starts
// with a header naming its pool, so freeing needs no global state. Sanitizer builds use the same pools,
// with the memory no live component owns poisoned for AddressSanitizer.
#pragma once

#include <cstddef>
#include <vector>

namespace hh {

class ComponentMemory {
public:
    ComponentMemory() = default;
    ~ComponentMemory();
    ComponentMemory(const ComponentMemory&) = delete;
    ComponentMemory& operator=(const ComponentMemory&) = delete;

    void* allocate(std::size_t size);
    /// Frees memory from any ComponentMemory (the chunk header says which).
    static void release(void* p, std::size_t size) noexcept;
    /// Whether this build tells AddressSanitizer which pool memory is free.
    static bool sanitizerSeesPools();

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    static constexpr std::size_t kHeader = 64;
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 64; // up to 1 KiB in the pools, larger on their own

    struct ChunkHeader {
        ComponentMemory* owner;
        std::size_t sizeClass; // 0 for a large allocation that has the chunk to itself
    };
    struct FreeNode {
        FreeNode* next;
    };
    void releaseHere(void* p, std::size_t sizeClass) noexcept;

    FreeNode* m_free[kClasses + 1] = {};
    char* m_bump[kClasses + 1] = {};
    char* m_bumpEnd[kClasses + 1] = {};
    std::vector<void*> m_chunks;
};

} // namespace hh
