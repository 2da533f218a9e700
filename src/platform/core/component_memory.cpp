#include "platform/core/component_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace hh {

#if defined(__SANITIZE_ADDRESS__)
#define HH_PLAIN_COMPONENT_HEAP 1
#endif

ComponentMemory::~ComponentMemory() {
    for (void* c : m_chunks) std::free(c);
}

void* ComponentMemory::allocate(std::size_t size) {
#ifdef HH_PLAIN_COMPONENT_HEAP
    return ::operator new(size);
#else
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls > kClasses) {
        const std::size_t total = (kHeader + size + kChunk - 1) / kChunk * kChunk;
        void* block = std::aligned_alloc(kChunk, total);
        if (!block) throw std::bad_alloc();
        new (block) ChunkHeader{this, 0};
        return static_cast<char*>(block) + kHeader;
    }
    if (FreeNode* n = m_free[cls]) {
        m_free[cls] = n->next;
        return n;
    }
    const std::size_t bytes = cls * kGranule;
    if (m_bump[cls] + bytes > m_bumpEnd[cls] || !m_bump[cls]) {
        void* chunk = std::aligned_alloc(kChunk, kChunk);
        if (!chunk) throw std::bad_alloc();
        m_chunks.push_back(chunk);
        new (chunk) ChunkHeader{this, cls};
        m_bump[cls] = static_cast<char*>(chunk) + kHeader;
        m_bumpEnd[cls] = static_cast<char*>(chunk) + kChunk;
    }
    void* p = m_bump[cls];
    m_bump[cls] += bytes;
    return p;
#endif
}

void ComponentMemory::release(void* p, std::size_t size) noexcept {
#ifdef HH_PLAIN_COMPONENT_HEAP
    ::operator delete(p, size);
#else
    (void)size;
    if (!p) return;
    auto* header = reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunk - 1));
    if (header->sizeClass == 0) {
        std::free(header);
        return;
    }
    header->owner->releaseHere(p, header->sizeClass);
#endif
}

void ComponentMemory::releaseHere(void* p, std::size_t sizeClass) noexcept {
    auto* n = static_cast<FreeNode*>(p);
    n->next = m_free[sizeClass];
    m_free[sizeClass] = n;
}

} // namespace hh
