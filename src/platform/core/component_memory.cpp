/*
 * Hands out component memory from one pool per 16-byte size class, taking a freed slot first and
 * otherwise the next unused part of the class's current chunk. Larger requests get a block of
 * their own. Both kinds begin with a header at a chunk-aligned address, which lets a bare pointer
 * lead back to its pool. Pooled components must be released before their pool is destroyed,
 * because release goes through the header's owner.
 */
#include "platform/core/component_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HH_ASAN_POOLS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HH_ASAN_POOLS 1
#endif

#ifdef HH_ASAN_POOLS
#include <sanitizer/asan_interface.h>
// Memory of the pools that no live component owns is poisoned, so AddressSanitizer reports a use of a
// freed component (or a read past a component's end) as it would on the plain heap.
#define HH_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HH_POISON(p, n) ((void)(p), (void)(n))
#define HH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace hh {

ComponentMemory::~ComponentMemory() {
    for (void* c : m_chunks) {
        // The allocator gets the chunk back with no poison left on it.
        HH_UNPOISON(c, kChunk);
        std::free(c);
    }
}

void* ComponentMemory::allocate(std::size_t size) {
    // Rounds up to whole granules: 40 bytes gives (40 + 15) / 16 = 3, a slot of 48 bytes.
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls > kClasses) {
        // Header included, the size is rounded up to whole chunks, as aligned_alloc expects a
        // multiple of the alignment: 2000 bytes takes 65536.
        const std::size_t total = (kHeader + size + kChunk - 1) / kChunk * kChunk;
        void* block = std::aligned_alloc(kChunk, total);
        if (!block) throw std::bad_alloc();
        new (block) ChunkHeader{this, 0};
        return static_cast<char*>(block) + kHeader;
    }
    if (FreeNode* n = m_free[cls]) {
        // The link lives inside the poisoned free slot, so it must be opened before next is read.
        HH_UNPOISON(n, sizeof(FreeNode));
        m_free[cls] = n->next;
        HH_UNPOISON(n, size);
        HH_POISON(reinterpret_cast<char*>(n) + size, cls * kGranule - size);
        return n;
    }
    const std::size_t bytes = cls * kGranule;
    // For 48-byte slots a chunk holds (65536 - 64) / 48 = 1364 components before a new one is
    // needed.
    if (!m_bump[cls] || m_bump[cls] + bytes > m_bumpEnd[cls]) {
        void* chunk = std::aligned_alloc(kChunk, kChunk);
        if (!chunk) throw std::bad_alloc();
        m_chunks.push_back(chunk);
        new (chunk) ChunkHeader{this, cls};
        m_bump[cls] = static_cast<char*>(chunk) + kHeader;
        m_bumpEnd[cls] = static_cast<char*>(chunk) + kChunk;
        HH_POISON(m_bump[cls], kChunk - kHeader);
    }
    void* p = m_bump[cls];
    m_bump[cls] += bytes;
    HH_UNPOISON(p, size);
    return p;
}

void ComponentMemory::release(void* p, std::size_t size) noexcept {
    (void)size;
    if (!p) return;
    // Clearing the low 16 bits gives the chunk's start. This also holds for a large block, whose
    // returned pointer lies just 64 bytes in.
    auto* header = reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunk - 1));
    if (header->sizeClass == 0) {
        std::free(header);
        return;
    }
    header->owner->releaseHere(p, header->sizeClass);
}

void ComponentMemory::releaseHere(void* p, std::size_t sizeClass) noexcept {
    HH_UNPOISON(p, sizeof(FreeNode)); // the slot's tail past its component may be poisoned already
    auto* n = static_cast<FreeNode*>(p);
    // The slot goes to the head of the list, so the last one freed is the first reused.
    n->next = m_free[sizeClass];
    m_free[sizeClass] = n;
    HH_POISON(p, sizeClass * kGranule);
}

bool ComponentMemory::sanitizerSeesPools() {
#ifdef HH_ASAN_POOLS
    return true;
#else
    return false;
#endif
}

} // namespace hh
